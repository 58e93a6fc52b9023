/*
 * Lists the online users and acts on the one picked. A refresh asks the controller, whose
 * onlineUsers signal brings the users to ShowUsers(). Right click, double click and Return go
 * through SetMenuRow(), which copies the row's address and nickname into m_menuUser, and the
 * actions read that copy rather than the list. SetMenuRow() therefore has to come before
 * OnSendMessage(), OnAddToContactList() and the other menu actions.
 */
#include "messaging/widgets/OnlineUsersDlg.h"

#include "contacts/ContactList.h"
#include "messaging/MessagingTexts.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/SendMessageDlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

COnlineUsersDlg::COnlineUsersDlg(CMessagingWindows& windows, QWidget* parent)
    : CBaseDlg(parent, Qt::Window), m_windows(windows)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MessagingText::OnlineUsersCaption());
    setSizeGripEnabled(true);

    m_pList = new QTreeWidget(this);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({tr("Nickname"), tr("Email")});
    m_pList->setColumnWidth(0, 150);
    m_pList->setColumnWidth(1, 175);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->setAccessibleName(tr("Online users"));
    m_pList->installEventFilter(this);
    m_pCount = new QLabel(MessagingText::CountLabel(0), this);
    auto* refresh = new QPushButton(tr("Refresh"), this);
    auto* close = new QPushButton(tr("Close"), this);
    refresh->setAutoDefault(false);
    // Return presses Close unless another widget takes the key first; for the list, eventFilter()
    // does.
    close->setDefault(true);
    connect(refresh, &QPushButton::clicked, this, &COnlineUsersDlg::OnRefresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    m_pMenu = new QMenu(this);
    connect(m_pMenu->addAction(tr("Info...")), &QAction::triggered, this, [this] {
        // The address is empty until a row has been picked.
        if (!m_menuUser.m_strEmail.isEmpty())
            m_windows.OpenUserInfo(m_menuUser.m_strEmail, m_menuUser.m_strNickname, this);
    });
    connect(m_pMenu->addAction(tr("Add to Contact List")), &QAction::triggered, this,
            &COnlineUsersDlg::OnAddToContactList);
    connect(m_pMenu->addAction(tr("Send a Message")), &QAction::triggered, this,
            &COnlineUsersDlg::OnSendMessage);
    connect(m_pMenu->addAction(tr("Private Conference")), &QAction::triggered, this, [this] {
        if (!m_menuUser.m_strEmail.isEmpty())
            m_windows.RequestConference(m_menuUser.m_strEmail, m_menuUser.m_strNickname, true);
    });
    connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position is in the viewport's coordinates, for itemAt() as for mapToGlobal() below.
        // A click beneath the last row finds no item and opens no menu.
        QTreeWidgetItem* item = m_pList->itemAt(pos);
        if (!item)
            return;
        SetMenuRow(m_pList->indexOfTopLevelItem(item));
        m_pMenu->popup(m_pList->viewport()->mapToGlobal(pos));
    });
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        SetMenuRow(m_pList->indexOfTopLevelItem(item));
        OnSendMessage();
    });
    connect(&windows.Controller(), &CMessagingController::onlineUsers, this,
            &COnlineUsersDlg::ShowUsers);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_pList, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pCount);
    row->addStretch(1);
    row->addWidget(refresh);
    row->addWidget(close);
    layout->addLayout(row);
    resize(380, 420);
}

bool COnlineUsersDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Return on a user writes to them, as a double click does, rather than close the window.
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Without a current row the key goes on to the usual handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_pList->currentItem()) {
            SetMenuRow(m_pList->indexOfTopLevelItem(m_pList->currentItem()));
            OnSendMessage();
            return true;
        }
    }
    return CBaseDlg::eventFilter(watched, event);
}

void COnlineUsersDlg::OnInitDialog()
{
    // The first load runs the wait dialog once the window is on screen.
    QTimer::singleShot(0, this, &COnlineUsersDlg::OnRefresh);
}

// The row may be -1 or past the end: there is no item then, and the user picked before stays in
// place.
void COnlineUsersDlg::SetMenuRow(int row)
{
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    if (!item)
        return;
    m_pList->setCurrentItem(item);
    // The strings are copied rather than the item kept, so a refresh that clears the list leaves
    // the picked user intact. The address sits in column 1 but comes first here.
    m_menuUser = {item->text(1), item->text(0)};
}

void COnlineUsersDlg::OnRefresh()
{
    // The wait dialog runs an event loop of its own, in which this window can be closed and so
    // deleted; self tells whether its members may still be touched. When users arrive, ShowUsers()
    // sets the count; on failure it is set here from the rows still listed.
    const QPointer<COnlineUsersDlg> self(this);
    if (!m_windows.Controller().BrowseOnline() && self)
        UpdateCount();
}

void COnlineUsersDlg::ShowUsers(const QList<OnlineUser>& users)
{
    m_pList->clear();
    // Each item adds itself to the list given as its parent, which then owns it.
    for (const OnlineUser& user : users)
        new QTreeWidgetItem(m_pList, {user.m_strNickname, user.m_strEmail});
    UpdateCount();
}

void COnlineUsersDlg::UpdateCount()
{
    m_pCount->setText(MessagingText::CountLabel(m_pList->topLevelItemCount()));
}

void COnlineUsersDlg::OnSendMessage()
{
    if (m_menuUser.m_strEmail.isEmpty())
        return;
    m_windows.OpenComposer(QString(), QString(),
                           {{m_menuUser.m_strEmail, m_menuUser.m_strNickname}});
}

void COnlineUsersDlg::OnAddToContactList()
{
    // An empty address needs no check here, as AddToContactList() returns on it.
    m_windows.AddToContactList(m_menuUser.m_strEmail, m_menuUser.m_strNickname, this);
}
