/*
 * Creates the messaging windows and keeps guarded pointers to those without an owner, so that they
 * can be deleted together with this object. Requests come from the controller through the
 * IMessagingUi methods and from the windows themselves; a lasting window is created, tracked and
 * shown, while the find and group dialogs live only for their call. The windows reach the
 * controller, the session and the settings through this object, so it has to outlive them.
 * Attach() comes before the first window, since the controller and session pointers are null until
 * then.
 */
#include "messaging/widgets/MessagingWindows.h"

#include "messaging/widgets/FindDlg.h"
#include "messaging/widgets/LogDlg.h"
#include "messaging/widgets/MessageDlg.h"
#include "messaging/widgets/OnlineUsersDlg.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "contacts/ContactList.h"
#include "contacts/widgets/EditorPrompts.h"
#include "contacts/widgets/SelectGroupDlg.h"
#include "contacts/widgets/UserInfoDlg.h"
#include "session/SessionLink.h"
#include "core/BrowserLauncher.h"

#include <QWidget>

CMessagingWindows::CMessagingWindows(const Services& services, QObject* parent)
    : QObject(parent), m_settings(services.settings), m_browser(services.browser)
{
}

void CMessagingWindows::Attach(CMessagingController& controller, ISessionLink& session)
{
    m_pController = &controller;
    m_pSession = &session;
}

CMessagingWindows::~CMessagingWindows()
{
    // Done in the body, while the members still stand: a composer's destructor asks for
    // CurrentComposer(). Windows deleted earlier read as null, and deleting null does nothing.
    for (const QPointer<QWidget>& window : std::as_const(m_listWindows))
        delete window.data();
}

void CMessagingWindows::Track(QWidget* window)
{
    // Deleted windows leave null entries behind; dropping them here keeps the list from growing
    // with each window opened.
    m_listWindows.removeAll(nullptr);
    m_listWindows.append(window);
}

void CMessagingWindows::OpenUserInfo(const QString& email, const QString& nickname, QWidget* owner)
{
    auto* info = new CUserInfoDlg(email, nickname, *m_pSession, m_browser, owner);
    info->setAttribute(Qt::WA_DeleteOnClose);
    // A window without an owner is tracked, as nothing else would delete it when this object goes.
    if (!owner)
        Track(info);
    info->show();
}

void CMessagingWindows::AddToContactList(const QString& email, const QString& nickname,
                                         QWidget* owner)
{
    if (email.isEmpty())
        return;
    CEditorPrompts prompts(owner);
    CSelectGroupDlg choose(m_pController->Contacts().GetGroupNames(), prompts, owner);
    // If no group is chosen, nothing is added.
    if (const std::optional<QString> group = choose.Choose())
        m_pController->AddOnlineUser({email, nickname}, *group);
}

CSendMessageDlg* CMessagingWindows::OpenComposer(const QString& text, const QString& quotedText,
                                                 const RecipientList& recipients)
{
    auto* composer = new CSendMessageDlg(*this, text, quotedText);
    Track(composer);
    m_pCurrentComposer = composer;
    composer->show();
    for (const Recipient& recipient : recipients)
        composer->AddRecipient(recipient.m_strEmail, recipient.m_strNickname);
    composer->raise();
    composer->activateWindow();
    return composer;
}

CSendMessageDlg* CMessagingWindows::CurrentComposer() const
{
    return m_pCurrentComposer;
}

void CMessagingWindows::SetCurrentComposer(CSendMessageDlg* composer)
{
    m_pCurrentComposer = composer;
}

COnlineUsersDlg* CMessagingWindows::OpenOnlineUsers()
{
    // The guarded pointer turns null when the window is deleted, so a later call makes a new one.
    if (!m_pOnlineUsers) {
        m_pOnlineUsers = new COnlineUsersDlg(*this);
        Track(m_pOnlineUsers);
        m_pOnlineUsers->show();
    } else {
        m_pOnlineUsers->show();
        m_pOnlineUsers->raise();
        m_pOnlineUsers->activateWindow();
    }
    return m_pOnlineUsers;
}

void CMessagingWindows::RunFind(QWidget* parent)
{
    CFindDlg find(*this, parent);
    find.exec();
}

void CMessagingWindows::RunFind(IEditorBinding& editor, QWidget* parent)
{
    CFindDlg find(*this, parent);
    find.SetEditor(&editor);
    find.exec();
}

void CMessagingWindows::ShowMessageWindow(const MessageWindowData& data)
{
    auto* window = new CMessageDlg(*this, data);
    Track(window);
    window->ShowPlaced();
}

int CMessagingWindows::MessageWindowCount() const
{
    // A closed window is hidden at once and deleted a little later.
    int n = 0;
    // The list holds windows of several kinds; the cast picks the message windows and gives null
    // for entries already deleted.
    for (const QPointer<QWidget>& window : m_listWindows)
        if (qobject_cast<CMessageDlg*>(window.data()) && !window->isHidden())
            ++n;
    return n;
}

void CMessagingWindows::ShowMessageWindowOver(const MessageWindowData& data, QWidget* over)
{
    // No parent is given, so the window stays when the one it is centred on closes.
    auto* window = new CMessageDlg(*this, data);
    Track(window);
    window->ShowPlaced(over);
}

void CMessagingWindows::NoteHeldMessage(const QString& email)
{
    emit heldMessageNoted(email);
}

void CMessagingWindows::ClearHeldMessage(const QString& email)
{
    emit heldMessageCleared(email);
}

CLogDlg* CMessagingWindows::LogWindowOf(CLogController& log)
{
    // Relies on the parent that OpenLogWindow() sets. The result is null for a controller without
    // a log window, which the callers check.
    return qobject_cast<CLogDlg*>(log.parent());
}

void CMessagingWindows::OpenLogWindow(std::unique_ptr<CLogController> log)
{
    // Taken before the move, which leaves log empty.
    CLogController* controller = log.get();
    auto* window = new CLogDlg(*this, std::move(log));
    Track(window);
    // The window owns the controller; the parent lets the registry's entry find its window.
    controller->setParent(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void CMessagingWindows::RaiseLogWindow(CLogController& log)
{
    if (CLogDlg* window = LogWindowOf(log)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void CMessagingWindows::CloseLogWindow(CLogController& log)
{
    if (CLogDlg* window = LogWindowOf(log))
        window->CloseForSignOff();
}
