#pragma once

// The client's core object: it owns the contact list, the session and every area's controller,
// and wires them to each other and to the screen. It takes the platform services and the one
// UI interface; the widget layer holds it by reference. Members are built in the order below
// and torn down in reverse, so nothing outlives what it uses. Adding an area means a member
// here (after what it uses), its UI interface in IClientUi, and its windows.
//
// Core only: no widget is made or reached here except through the UI interface.

#include "app/DesktopNotices.h"
#include "conference/ConferenceController.h"
#include "contacts/ContactList.h"
#include "contacts/commands/ContactCommands.h"
#include "contacts/commands/NicknameUpdate.h"
#include "contacts/editor/ContactEditorController.h"
#include "filexfer/FileTransferController.h"
#include "messaging/MessagingController.h"
#include "prefs/PrefsController.h"
#include "session/SessionWnd.h"

class CRememberedPassword;
class CSettingsStore;
class IBrowserLauncher;
class IClientUi;
class IIdleSampler;
class INotifier;
class ISessionClock;
class ISoundPlayer;

// The platform services; none is owned, all outlive the core object.
struct ClientServices
{
    CSettingsStore& settings;
    CRememberedPassword& password; // "AutoPassword" in the secret store
    ISoundPlayer& sounds;
    IBrowserLauncher& browser;
    IIdleSampler& idleSampler;
    ISessionClock& clock;
    INotifier* notifier = nullptr; // the desktop's notices; none: nothing is notified
};

class CQuorvantisClient
{
public:
    // The session's timer periods; tests shorten them.
    CQuorvantisClient(const ClientServices& services, IClientUi& ui,
                      const CSessionWnd::Timings& timings = {});
    ~CQuorvantisClient();
    CQuorvantisClient(const CQuorvantisClient&) = delete;
    CQuorvantisClient& operator=(const CQuorvantisClient&) = delete;

    const ClientServices& Services() const { return m_services; }
    CContactList& Contacts() { return m_contacts; }
    CSessionWnd& Session() { return m_session; }
    CMessagingController& Messaging() { return m_messaging; }
    CContactCommands& ContactCommands() { return m_contactCommands; }
    CContactEditorController& ContactEditor() { return m_contactEditor; }
    CConferenceController& Conferences() { return m_conferences; }
    CDesktopNotices& Notices() { return m_notices; }
    CFileTransferController& Transfers() { return m_transfers; }
    CPrefsController& Prefs() { return m_prefs; }

private:
    ClientServices m_services;
    CContactList m_contacts;
    CSessionWnd m_session;
    CMessagingController m_messaging;
    CContactCommands m_contactCommands;
    CNicknameUpdate m_nicknameUpdate;
    CContactEditorController m_contactEditor;
    CConferenceController m_conferences;
    CDesktopNotices m_notices;
    CFileTransferController m_transfers;
    CPrefsController m_prefs;
    // A new area adds its controller here.
};
