#pragma once

// Sign-on: asking for the user, finding a server, the announce, the request chain from ACCEPT
// to REQUESTOFFLINEMESSAGES, the rejections (which ask again), KILL and ERROR, registering a
// new user, and every way of signing off.

#include "net/ServerAddress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CConnectionSupervisor;
class CContactList;
class CPreferenceSync;
class CPresence;
class CSessionContext;
class CSettingsStore;
class ISessionUi;
class Packet;

class CSignOnFlow
{
public:
    // Success code of the registration's connect request: nothing follows it.
    static constexpr qint32 NTF_REGISTER_CONNECTED = 1108;

    CSignOnFlow(CSessionContext& context, CPreferenceSync& prefs, CPresence& presence,
                CConnectionSupervisor& supervisor);

    // mode 0 asks with the login dialog (showing email when not empty); mode 1 is the automatic
    // sign-on of start-up. True when a connection attempt was started.
    bool SignOn(int mode, const QString& email);
    void LogOff();
    void SignOffCleanup();
    // Signs off and asks for a user with the login dialog.
    void AskSignOn();
    void PostRegistration(const ServerList& servers, const Packet& registerPacket);
    void ChangePassword(const QString& newPassword);

    // The servers the sign-on's discovery found (the context's list).
    void OnServersFound();
    void OnConnected();
    void OnConnectFailed();
    // The send queue of an ended session, handed back when it was dropped.
    void OnBacklogDiscarded(const std::vector<std::unique_ptr<Packet>>& packets);

    QString RegisterResult() const { return m_strRegisterResult; }
    QString RegisterText() const { return m_strRegisterText; }
    QStringList RecentUsers() const { return m_listRecentUsers; }

    void OnError(const Packet& p);
    void OnAccept(const Packet& p);
    void OnWrongPassword(const Packet& p);
    void OnNotInDb(const Packet& p);
    void OnNotRegistered(const Packet& p);
    void OnUserInfo(const Packet& p);
    void OnGroupNames(const Packet& p);
    void OnGroup(const Packet& p);
    void OnLoggedOn(const Packet& p);
    void OnKill(const Packet& p);
    void OnRegisterResponse(const Packet& p);

private:
    struct PendingGroupFlag
    {
        QString name;
        bool expanded = true;
    };

    bool ContinueSignOn(int mode, const QString& email, const QString& remembered);
    void RememberRecentUser();
    void RejectSignOn(const Packet& packet, const QString& statusText, bool clearAutoEmail);

    CSessionContext& m_context;
    CPreferenceSync& m_prefs;
    CPresence& m_presence;
    CConnectionSupervisor& m_supervisor;
    ISessionUi& m_ui;
    CContactList& m_contacts;
    CSettingsStore& m_settings;

    quint64 m_nSignOnTicket = 0; // a sign-on waiting for the secret store, if it matches
    QStringList m_listRecentUsers;
    QStringList m_listPendingGroupNames;
    QList<PendingGroupFlag> m_listPendingGroupFlags;
    QString m_strRegisterResult;
    QString m_strRegisterText;
};
