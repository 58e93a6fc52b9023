#pragma once

// A log window: the messages of one contact, of the entire log, or the held messages, with
// their receipt states. It draws its controller's model and forwards the user's actions:
// sorting, More and Get All, search, Save..., Remove, opening a row, and Done. Closing it
// only hides it; Done and sign-off end it.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/LogController.h"
#include "ui/BaseDlg.h"

#include <memory>

class CMessagingWindows;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class CLogDlg : public CBaseDlg
{
    Q_OBJECT

public:
    // Takes the controller over; it lives as long as the window.
    CLogDlg(CMessagingWindows& windows, std::unique_ptr<CLogController> log,
            QWidget* parent = nullptr);
    ~CLogDlg() override;

    CLogController& Log() { return *m_pLog; }
    QTreeView* List() const { return m_pList; }
    QLabel* CountLabel() const { return m_pCount; }
    QLineEdit* SearchEdit() const { return m_pSearch; }
    QPushButton* Button(const QString& caption) const;

    // Sign-off: the window goes without the read receipts of Done.
    void CloseForSignOff();

public Q_SLOTS:
    void OnSearch();
    void OnSave();
    void OnRemove();
    void OnDone();
    void OnOpenRow(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void UpdateCount();
    QList<int> SelectedRows() const;

    CMessagingWindows& m_windows;
    std::unique_ptr<CLogController> m_pLog;
    QTreeView* m_pList = nullptr;
    QLabel* m_pCount = nullptr;
    QLineEdit* m_pSearch = nullptr;
    QList<QPushButton*> m_listButtons; // Save..., Search, Done, Remove, More, Get All
    bool m_bEnding = false;
};
