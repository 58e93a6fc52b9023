#pragma once

// What the areas of the client (messaging, the contact commands, and the conferences, file
// transfers and preferences to come) reach of the session: send, read and set a preference,
// install the handler of their own command words, who the user is, whether the user is signed
// on, the last INFO, the server wait dialog, and the session's events. CSessionWnd implements
// it; tests record it.

#include "net/ServerAddress.h"
#include "session/CommandTable.h"
#include "session/SessionPrefs.h"
#include "session/UserProfile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Packet;

// The session's news for the areas and their windows.
class CSessionEvents : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The connection dropped and a reconnection cycle runs: registered log windows disable
    // their controls, conference windows show the loss; both registries are then emptied.
    void connectionLost();
    // The user's session ended: every registered log and conference window closes.
    void sessionEnded();
    // A contact went away or came back (conference windows show it).
    void contactAwayChanged(const QString& email, bool away);
    // A contact signed on (a desktop notice may tell of it).
    void contactSignedOn(const QString& email);
    // A contact signed off (the file transfer window ends its transfers with it).
    void contactSignedOff(const QString& email);
    // The user's own state changed (signed on, away, hidden, reconnecting).
    void stateChanged();
};

class ISessionLink
{
public:
    using CommandHandler = std::function<void(const Packet&)>;

    virtual ~ISessionLink() = default;

    // A copy of packet goes out with the given queue status (1: may wait in the send queue;
    // 0: now or never). The caller keeps its packet.
    virtual void PostPacket(const Packet& packet, int queueStatus = 1) = 0;
    // A queued message with up to four text parameters.
    virtual void PostCommand(const QString& to, const QString& command,
                             const QStringList& texts = {}) = 0;
    // The packets one per NEXTPREF behind the wait dialog, then REQUESTLOGGEDON; true when the
    // batch completed, false on Cancel (the batch then goes on without the dialog).
    virtual bool PostBatch(std::vector<std::unique_ptr<Packet>> packets) = 0;

    virtual qint32 GetPref(LongPref pref) const = 0;
    virtual QString GetPref(StringPref pref) const = 0;
    virtual void SetPref(LongPref pref, qint32 value) = 0;
    virtual void SetPref(StringPref pref, const QString& value) = 0;

    // The one handler of a command word; each area installs its own words.
    virtual void SetCommandHandler(Command command, CommandHandler handler) = 0;

    virtual QString UserEmail() const = 0;
    virtual QString OwnNickname() const = 0;
    virtual QString OwnPersonalMessage() const = 0;
    virtual QString OwnAwayMessage() const = 0;
    // The user's own information as USERINFO brought it, and as the user edited it since.
    virtual const CUserProfile& OwnProfile() const = 0;
    // Replaces that copy; its nickname, away and personal message become the user's own.
    virtual void SetOwnProfile(const CUserProfile& profile) = 0;
    virtual bool IsSignedOn() const = 0;
    // The server has accepted this session and the connection stands (as far as we know):
    // what is sent now reaches it. False while signing on, reconnecting or signed off.
    virtual bool IsConnected() const = 0;
    virtual bool IsReconnecting() const = 0;
    // The last INFO received.
    virtual const CUserProfile& LastInfo() const = 0;

    // The server wait dialog, modal: true when an answer closed it, false on Cancel.
    virtual bool RunWaitDialog() = 0;
    virtual void CloseWaitDialog() = 0;
    // Signs off and asks for a user with the login dialog.
    virtual void AskSignOn() = 0;
    // While signed on, PING goes every "ProxyTimeout" seconds (as the store holds it now)
    // from now on.
    virtual void RestartKeepAlive() = 0;
    // The server of the command line's --server, which this run uses instead of the
    // configured one; invalid when none was given.
    virtual const ServerAddress& FixedServer() const = 0;

    virtual CSessionEvents& Events() = 0;
};
