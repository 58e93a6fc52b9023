#pragma once

// The users the server reports as online, with Refresh and, per user, a message, adding to
// the contact list, information and a private conference.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/FindRules.h"
#include "ui/BaseDlg.h"

class CMessagingWindows;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class COnlineUsersDlg : public CBaseDlg
{
    Q_OBJECT

public:
    explicit COnlineUsersDlg(CMessagingWindows& windows, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_pList; }
    QLabel* CountLabel() const { return m_pCount; }
    QMenu* ContextMenu() const { return m_pMenu; }
    // The row the context menu acts on.
    void SetMenuRow(int row);

public Q_SLOTS:
    void OnRefresh();
    void OnSendMessage();
    void OnAddToContactList();
    void ShowUsers(const QList<OnlineUser>& users);

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateCount();

    CMessagingWindows& m_windows;
    QTreeWidget* m_pList = nullptr;
    QLabel* m_pCount = nullptr;
    QMenu* m_pMenu = nullptr;
    OnlineUser m_menuUser; // the row last right-clicked
};
