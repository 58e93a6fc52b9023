/*
 * Runs account creation as one blocking call: Submit checks the fields, starts discovery and waits
 * in the dialog, while OnDiscoveryFinished moves m_stage forward and hands REGISTER to the
 * session. When the dialog ends, the stage left behind tells Submit whether no server was found,
 * the user gave up, or an answer may be read. Once the wait is over, each outcome logs the session
 * off.
 */
#include "shell/Registration.h"

#include "Packet.h"
#include "net/ServerDiscovery.h"
#include "session/SessionTexts.h"
#include "session/SessionUi.h"
#include "session/SessionWnd.h"
#include "core/SettingsStore.h"
#include "core/ShellLog.h"
#include "shell/ShellTexts.h"

CRegistration::CRegistration(ISessionUi& ui, CSessionWnd& session, const CSettingsStore& settings,
                             QObject* parent)
    : QObject(parent), m_ui(ui), m_session(session), m_settings(settings),
      m_pDiscovery(std::make_unique<CServerDiscovery>())
{
    connect(m_pDiscovery.get(), &CServerDiscovery::finished, this,
            &CRegistration::OnDiscoveryFinished);
}

CRegistration::~CRegistration() = default;

// Parameters are added without names, so only their order tells them apart; age is the one added
// as a number.
std::unique_ptr<Packet>
CRegistration::MakeRegisterPacket(const MainWindowRules::RegistrationFields& f)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("REGISTER"));
    packet->AddStringParam(f.email);
    packet->AddStringParam(f.nickname);
    packet->AddStringParam(f.password);
    packet->AddLongParam(f.age);
    packet->AddStringParam(f.city);
    packet->AddStringParam(f.company);
    packet->AddStringParam(f.county);
    packet->AddStringParam(f.firstName);
    packet->AddStringParam(f.gender);
    packet->AddStringParam(f.lastName);
    packet->AddStringParam(f.state);
    packet->AddStringParam(f.homePage);
    return packet;
}

bool CRegistration::Submit(const MainWindowRules::RegistrationFields& fields)
{
    if (const auto problem = MainWindowRules::CheckRegistration(fields)) {
        m_ui.ShowMessage(*problem);
        return false;
    }
    // Kept as a member because the packet is built later, in OnDiscoveryFinished.
    m_fields = fields;
    m_ui.SetStatus(SessionTexts::FindingServer(), true, 0);
    // Set before discovery starts, since OnDiscoveryFinished ignores a result in any other stage.
    m_stage = Stage::FindingServer;
    // Discovery runs on its worker thread behind the wait dialog, so the window never freezes
    // and the user may give up at any moment.
    m_pDiscovery->Start(m_session.ReadConnectionSettings());
    const bool closed = m_ui.RunWaitDialog();
    // Read before the reset; Idle then makes a result that arrives after a cancel go unused.
    const Stage stage = m_stage;
    m_stage = Stage::Idle;

    // Tested before closed, because here OnDiscoveryFinished ended the dialog itself and the user
    // must see why.
    if (stage == Stage::NoServer) {
        m_settings.Set(SettingKey::AutoLogon, 0);
        m_ui.ShowMessage(ShellTexts::RegistrationNoServer());
        m_session.LogOff();
        return false;
    }
    if (!closed || stage != Stage::WaitingForAnswer) {
        m_session.LogOff(); // cancelled
        return false;
    }
    // The answer's text and result are read after LogOff, so LogOff must leave them in place. Any
    // result but exactly "OK" keeps the dialog open.
    m_session.LogOff();
    m_ui.ShowMessage(m_session.RegisterText());
    return m_session.RegisterResult() == QLatin1String("OK");
}

void CRegistration::OnDiscoveryFinished(const ServerList& list)
{
    if (m_stage != Stage::FindingServer)
        return; // the user gave up meanwhile
    if (list.isEmpty() || list.first().m_strHost.isEmpty()) {
        m_stage = Stage::NoServer;
        m_ui.CloseWaitDialog();
        return;
    }
    m_stage = Stage::WaitingForAnswer;
    m_ui.SetStatus(SessionTexts::Connecting(), true, 0);
    // A connection that announces nobody; a failed one is reported by the session.
    m_session.PostRegistration(list, *MakeRegisterPacket(m_fields));
    qCDebug(lcShell) << "REGISTER sent for" << m_fields.email;
}
