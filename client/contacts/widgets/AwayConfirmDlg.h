#pragma once

// "Are You Sure?": a contact seems to be away; shows the reason given and asks whether to write
// to the contact all the same. Yes (1) or No (2).

#include "ui/BaseDlg.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CAwayConfirmDlg : public CBaseDlg
{
    Q_OBJECT

public:
    enum Answer
    {
        Yes = 1,
        No = 2
    };
    static constexpr int kMaxAwayMessage = 3072;

    explicit CAwayConfirmDlg(QWidget* owner = nullptr);

    void SetContact(const QString& nickname, const QString& email, const QString& awayMessage);

    // "nickname (address) seems to be away. The reason given is as follows:"
    static QString AwayLabel(const QString& nickname, const QString& email);

    QString LabelText() const;
    QString AwayMessageText() const;
    QPushButton* YesButton() const { return m_pYes; }
    QPushButton* NoButton() const { return m_pNo; }

private:
    QString m_strNickname;
    QString m_strEmail;
    QString m_strAwayMessage;
    QLabel* m_pLabel = nullptr;           // 1039
    QPlainTextEdit* m_pMessage = nullptr; // 1038
    QPushButton* m_pYes = nullptr;
    QPushButton* m_pNo = nullptr;
};
