#pragma once

// An OK/Cancel question that waits on top without taking the keyboard: it is shown without
// being activated and the window the user was typing in keeps the focus. Run() is its own modal
// run: the owner takes no input until OK (1) or Cancel (2) is pressed or the window is closed.

#include "ui/BaseDlg.h"

#include <QPointer>

class QEventLoop;
class QLabel;
class QPushButton;

class CAlertDlg : public CBaseDlg
{
    Q_OBJECT

public:
    enum Answer
    {
        Ok = 1,
        Cancel = 2
    };

    CAlertDlg(QWidget* owner, const QString& caption, const QString& question);
    ~CAlertDlg() override;

    int Run();
    bool IsRunning() const { return m_pLoop != nullptr; }

    QString QuestionText() const;
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Answer(int answer);

    QString m_strQuestion;
    QString m_strCaption;
    QLabel* m_pQuestion = nullptr; // 1171
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QEventLoop* m_pLoop = nullptr;
    int m_nAnswer = Cancel;
};
