/*
 * Builds the client's objects and hands each controller the session, the contact list, the
 * services and the part of the screen it needs. After that the controllers do the work; what is
 * added here is the wiring that carries conference and file transfer events to the desktop
 * notices.
 */
#include "app/QuorvantisClient.h"

#include "app/ClientUi.h"

// Members are built in the order the class declares them, whatever the order of this list.
// m_notices connects to m_messaging and to the session's events while it is being built, so both
// must be declared before it. The area interfaces are fetched from ui here, so it must be able to
// give them out already.
CQuorvantisClient::CQuorvantisClient(const ClientServices& services, IClientUi& ui,
                                     const CSessionWnd::Timings& timings)
    : m_services(services),
      m_session(SessionServices{ui.SessionUi(), m_contacts, services.settings, services.password,
                                services.sounds, services.idleSampler, services.clock},
                timings),
      m_messaging(CMessagingController::Services{m_session, m_contacts, ui.SessionUi(),
                                                 ui.MessagingUi(), services.sounds,
                                                 services.settings}),
      m_contactCommands(m_contacts, m_session, ui.ContactCommandUi(), services.browser,
                        &services.settings),
      m_nicknameUpdate(m_session, m_contacts),
      m_contactEditor(m_session, m_contacts, ui.ContactEditorUi()),
      m_conferences(CConferenceController::Services{m_session, ui.ConferenceUi(), services.sounds,
                                                    services.settings}),
      m_notices(CDesktopNotices::Services{services.notifier, services.settings, m_messaging,
                                          m_session.Events()}),
      m_transfers(CFileTransferController::Services{m_session, ui.FileTransferUi(), m_contacts,
                                                    services.settings, services.sounds,
                                                    services.clock}),
      m_prefs(CPrefsController::Services{m_session, m_contacts, services.settings,
                                         services.sounds, ui.PrefsUi()})
{
    // These are connected here because m_transfers is built only after m_notices. Qt drops a
    // connection when either end is destroyed, so teardown needs no disconnect.
    QObject::connect(&m_conferences, &CConferenceController::invitationArrived, &m_notices,
                     &CDesktopNotices::Invitation);
    QObject::connect(&m_conferences, &CConferenceController::invitationsAnswered, &m_notices,
                     &CDesktopNotices::InvitationsAnswered);
    QObject::connect(&m_transfers, &CFileTransferController::offerArrived, &m_notices,
                     &CDesktopNotices::FileOffer);
    QObject::connect(&m_transfers, &CFileTransferController::offersAnswered, &m_notices,
                     &CDesktopNotices::FileOffersAnswered);
}

CQuorvantisClient::~CQuorvantisClient() = default;
