#pragma once

// Creating an account: the checks, finding a server, a connection that announces nobody,
// REGISTER, and the wait for REGISTERRESPONSE (which the session stores). The registration
// dialog hands its fields to Submit and closes when it returns true.

#include "net/ConnectionSettings.h"
#include "net/ServerAddress.h"
#include "shell/MainWindowRules.h"

#include <QObject>

#include <memory>

class CServerDiscovery;
class CSessionWnd;
class CSettingsStore;
class ISessionUi;
class Packet;

class CRegistration : public QObject
{
    Q_OBJECT
public:
    CRegistration(ISessionUi& ui, CSessionWnd& session, const CSettingsStore& settings,
                  QObject* parent = nullptr);
    ~CRegistration() override;

    // Runs the whole registration behind the wait dialog. True when the server accepted the
    // account (its text has been shown); false when the dialog should stay open.
    bool Submit(const MainWindowRules::RegistrationFields& fields);

    static std::unique_ptr<Packet> MakeRegisterPacket(const MainWindowRules::RegistrationFields& f);

private:
    enum class Stage
    {
        Idle,
        FindingServer,
        NoServer,
        WaitingForAnswer
    };
    void OnDiscoveryFinished(const ServerList& list);

    ISessionUi& m_ui;
    CSessionWnd& m_session;
    const CSettingsStore& m_settings;
    std::unique_ptr<CServerDiscovery> m_pDiscovery;
    MainWindowRules::RegistrationFields m_fields;
    Stage m_stage = Stage::Idle;
};
