/*
 * Puts the program's windows behind the interfaces the core object draws through, mostly by
 * passing calls on. Requests from the contact commands and the conference windows either open a
 * window directly or go through m_pClient to the controller that does the work. The constructor
 * makes the windows and wires their signals together; Attach then supplies the core object, and
 * the methods that use m_pClient do not check it, so they must not run earlier. The main window
 * can end before this object does, so its pointer is cleared by its destroyed signal.
 */
#include "app/widgets/WidgetUi.h"

#include "app/QuorvantisClient.h"
#include "conference/ConferenceTexts.h"
#include "conference/widgets/ConferenceWindows.h"
#include "core/SettingsStore.h"
#include "filexfer/widgets/FileTransferWindows.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "prefs/widgets/PrefSheet.h"
#include "shell/widgets/AniGIF.h"
#include "shell/widgets/MainDlg.h"

#include <QLoggingCategory>
#include <QPointer>

CWidgetUi::CWidgetUi(const MainDlgServices& services, QWidget* owner)
    : CContactCommandUi(nullptr), CContactEditorWindows(nullptr),
      m_pMainDlg(new CMainDlg(services, owner)),
      m_pMessaging(std::make_unique<CMessagingWindows>(
          CMessagingWindows::Services{services.settings, services.browser})),
      m_pTransfers(std::make_unique<CFileTransferWindows>())
{
    // Base classes are constructed before the members, so both started with a null owner; they get
    // the real one as soon as the main window exists.
    CContactCommandUi::SetOwner(m_pMainDlg);
    CContactEditorWindows::SetOwner(m_pMainDlg);
    m_pTransfers->SetOwner(m_pMainDlg);
    // Covers both ways the window can end: by itself, or by the delete in the destructor. Qt runs
    // slots in the order they were connected, so this one runs before a slot that a caller of the
    // constructor connects later. If that slot destroys this object, the pointer is already null
    // and the window is not deleted twice.
    QObject::connect(m_pMainDlg, &QObject::destroyed, m_pMessaging.get(),
                     [this] { m_pMainDlg = nullptr; });
    // With no colour in the settings the messaging windows keep their own background.
    if (const auto rgb = services.settings.BackgroundColour())
        m_pMessaging->SetBackground(QColor(rgb->red, rgb->green, rgb->blue));
    // The tray blinks for held messages.
    QObject::connect(m_pMessaging.get(), &CMessagingWindows::heldMessageNoted, m_pMainDlg,
                     &CMainDlg::NoteHeldMessage);
    QObject::connect(m_pMessaging.get(), &CMessagingWindows::heldMessageCleared, m_pMainDlg,
                     &CMainDlg::ClearHeldMessage);
    // ... and for file offers waiting for their answer.
    QObject::connect(m_pTransfers.get(), &CFileTransferWindows::fileOfferNoted, m_pMainDlg,
                     &CMainDlg::NoteFileOffer);
    QObject::connect(m_pTransfers.get(), &CFileTransferWindows::fileOfferCleared, m_pMainDlg,
                     &CMainDlg::ClearFileOffer);

    // This object serves as the desk, so the conference windows reach OnlineContacts,
    // OpenComposer, OpenUserInfo and AddToContactList below through it.
    m_pConferences = std::make_unique<CConferenceWindows>(static_cast<IConferenceDesk&>(*this),
                                                          services.settings);
    // Invitation dialogs belong to the main window, whose notice flashes while they wait.
    m_pConferences->SetInvitationOwner(m_pMainDlg);
    // The hooks are handed to the conference windows, which the destructor removes after the main
    // window. The guarded pointer turns null when that window goes, so a late call does nothing
    // instead of using a dead window.
    const QPointer<CMainDlg> main(m_pMainDlg);
    m_pConferences->SetPendingHooks(
        [main](const QString& name) {
            if (main)
                main->NoteInvitation(name);
        },
        [main](const QString& name) {
            if (main)
                main->ClearInvitation(name);
        });
}

// Messaging goes last because the conference windows open composers and user information through
// it. If the main window has already ended, m_pMainDlg is null and the delete has no effect.
CWidgetUi::~CWidgetUi()
{
    // The main window first: its pane runs the contact commands, which open these windows.
    delete m_pMainDlg;
    m_pConferences.reset();
    m_pTransfers.reset();
    m_pMessaging.reset();
}

// Call this once the core object stands and before any command can run. The client is kept as a
// plain pointer and captured by reference below, so it must outlive this object.
void CWidgetUi::Attach(CQuorvantisClient& client)
{
    m_pClient = &client;
    m_pMessaging->Attach(client.Messaging(), client.Session());
    m_pMessaging->SetContactEditor(&client.ContactEditor());
    m_pTransfers->Attach(client.Transfers());
    // Comes after the messaging and transfer windows have their controllers, because the main
    // window is handed both of them here.
    m_pMainDlg->Attach(client, *m_pMessaging, *m_pTransfers);
    // The message window's Conf and the online users' "Private Conference".
    QObject::connect(m_pMessaging.get(), &CMessagingWindows::conferenceRequested,
                     m_pMessaging.get(),
                     [&client](const QString& email, const QString& nickname, bool bFull) {
                         // Starts a conference with one invited person; bFull decides whether the
                         // invitation carries the password.
                         client.Conferences().StartPrivateConference(
                             {{email, nickname}}, ConferenceText::PrivateConference(),
                             bFull ? CConferenceController::InviteForm::WithPassword
                                   : CConferenceController::InviteForm::WithoutPassword);
                     });
}

// Usable only while the main window exists: the pointer is dereferenced unchecked and becomes null
// when the window is destroyed.
ISessionUi& CWidgetUi::SessionUi()
{
    return *m_pMainDlg;
}

IMessagingUi& CWidgetUi::MessagingUi()
{
    return *m_pMessaging;
}

IConferenceUi& CWidgetUi::ConferenceUi()
{
    return *m_pConferences;
}

IFileTransferUi& CWidgetUi::FileTransferUi()
{
    return *m_pTransfers;
}

// --- The windows of the contact commands -------------------------------------------------------

bool CWidgetUi::Offers(ContactWindow window) const
{
    // There is no default label, so a compiler can warn when a new ContactWindow value is not
    // handled here; such a value is reported as not offered.
    switch (window) {
    case ContactWindow::Composer:
    case ContactWindow::Log:
    case ContactWindow::UserInfo:
    case ContactWindow::Conference:
    case ContactWindow::ConferenceCenter:
    case ContactWindow::FileTransfer:
    case ContactWindow::SendGroup:
    case ContactWindow::ContactEditor:
        return true;
    }
    return false;
}

bool CWidgetUi::HasComposer() const
{
    return m_pMessaging->CurrentComposer() != nullptr;
}

// Without a current composer the recipient is silently dropped; HasComposer tells beforehand
// whether there is one.
void CWidgetUi::AddToComposer(const QString& email, const QString& nickname)
{
    if (CSendMessageDlg* composer = m_pMessaging->CurrentComposer())
        composer->AddRecipient(email, nickname);
}

void CWidgetUi::NewComposer(const QString& startText, const QList<ContactInfo>& recipients)
{
    // Keeps the order of the contacts. An empty list still opens a composer, just without
    // recipients.
    RecipientList list;
    for (const ContactInfo& contact : recipients)
        list.append({contact.m_strEmail, contact.m_strNickname});
    m_pMessaging->OpenComposer(startText, QString(), list);
}

void CWidgetUi::ViewLog(const QString& email, const QString& nickname)
{
    // Logs and held messages go through the messaging controller, while ViewInfo opens its window
    // directly.
    m_pClient->Messaging().OpenLog(email, nickname);
}

void CWidgetUi::ViewInfo(const QString& email, const QString& nickname)
{
    m_pMessaging->OpenUserInfo(email, nickname);
}

void CWidgetUi::ShowHeldMessages(const QString& email)
{
    m_pClient->Messaging().ShowHeldMessagesOf(email);
}

QString CWidgetUi::OpenConference(const QString& title)
{
    // The contact commands send their own invitations, without the password.
    return m_pClient->Conferences().StartPrivateConference(
        {}, title, CConferenceController::InviteForm::WithoutPassword);
}

void CWidgetUi::StartSending(const QString& email, const QString& nickname,
                             const QStringList& paths)
{
    m_pClient->Transfers().StartSending(email, nickname, paths);
}

void CWidgetUi::SendGroup(const GroupSnapshot& group)
{
    m_pClient->ContactEditor().SendGroup(group);
}

void CWidgetUi::OpenConferenceCenter()
{
    // The pane's conference button: the public lobby.
    m_pClient->Conferences().OpenLobby();
}

void CWidgetUi::OpenContactEditor(bool find)
{
    m_pClient->ContactEditor().OpenContactListEditor(
        find ? CContactEditorController::EditorMode::Find
             : CContactEditorController::EditorMode::Normal);
}

void CWidgetUi::RunFind(IEditorBinding& editor)
{
    m_pMessaging->RunFind(editor, Parent());
}

// --- What the conference windows open elsewhere ----------------------------------------------

ConferencePersons CWidgetUi::OnlineContacts()
{
    QStringList emails;
    QStringList nicknames;
    m_pClient->Contacts().GetAllContacts(emails, nicknames, true);
    ConferencePersons persons;
    // The two lists run in parallel and the addresses set the length. value() gives an empty
    // string past the end, so with three addresses and two nicknames the third person simply has
    // no nickname.
    for (qsizetype i = 0; i < emails.size(); ++i)
        persons.append({emails.at(i), nicknames.value(i)});
    return persons;
}

void CWidgetUi::OpenComposer(const QString& email, const QString& nickname)
{
    m_pMessaging->OpenComposer(QString(), QString(), {{email, nickname}});
}

void CWidgetUi::OpenUserInfo(const QString& email, const QString& nickname, QWidget* owner)
{
    m_pMessaging->OpenUserInfo(email, nickname, owner);
}

void CWidgetUi::AddToContactList(const QString& email, const QString& nickname, QWidget* owner)
{
    m_pMessaging->AddToContactList(email, nickname, owner);
}

// --- The preferences ------------------------------------------------------------------------------

PrefPackets CWidgetUi::RunPrefSheet(CPrefsController& prefs)
{
    // exec() runs its own event loop, so this returns only after the sheet has closed. Packets are
    // taken from an accepted sheet only; a cancelled one yields an empty result.
    CPrefSheet sheet(prefs, m_pMainDlg);
    if (sheet.exec() != QDialog::Accepted)
        return {};
    return sheet.TakePackets();
}

MainWindowLook CWidgetUi::CurrentMainWindowLook() const
{
    // The look may be asked for after the main window has gone; the caller then gets a default
    // one.
    if (!m_pMainDlg)
        return {};
    return {m_pMainDlg->ContactListFontFamily(), m_pMainDlg->ContactListFontSize(),
            m_pMainDlg->IsAlwaysOnTop()};
}

void CWidgetUi::SetAdvertisingProxy(const PrefsRules::AdvertisingProxy& proxy)
{
    // Set on the class and not on one picture, so this works without a main window.
    CAniGIF::SetAdvertisingProxy(proxy.host, proxy.port);
}
