#pragma once

// The message server: accepts connections, frames and dispatches their packets through the
// command table, keeps the register of signed-on users, and ends every event-loop turn by
// committing the turn's writes; what the turn queued is sent once the commit is on disk
// (CCommitSyncer), so no peer is told of anything that could still be lost.

#include "ClientConnection.h"
#include "CommandTable.h"
#include "Database.h"
#include "PasswordHasher.h"
#include "Routing.h"
#include "ServerOptions.h"
#include "UserStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTcpServer;
class CPresence;
class CCommitSyncer;
class CListener;
class CSignOnHandlers;
class CContactHandlers;
class CMessagingHandlers;
class CProfileHandlers;
class CTransferHandlers;
class CConferenceHandlers;

// A packet the server sends, built in one expression.
class COutPacket
{
public:
    COutPacket(const QString& to, const char* command, const QString& from = kServer);
    COutPacket& Str(const QString& text)
    {
        m_packet.AddStringParam(text);
        return *this;
    }
    COutPacket& Long(qint32 value)
    {
        m_packet.AddLongParam(value);
        return *this;
    }
    COutPacket& Binary(const QByteArray& wire);
    COutPacket& Param(const PacketParam& param)
    {
        m_packet.AddParam(param.m_strType, param.m_nSize, param.m_pData.constData());
        return *this;
    }
    const Packet& packet() const { return m_packet; }
    int ParamCount() const { return m_packet.ParamCount(); }

    static const QString kServer;

private:
    Packet m_packet;
};

class CMessageServer : public QObject, public IConnectionOwner, public IIoSink
{
    Q_OBJECT
public:
    // A turn lasts at least kMinTurnMs (so a busy server commits a few hundred times a second,
    // not once per packet) and at most kMaxTurnMs.
    static constexpr int kMinTurnMs = 2;
    static constexpr int kMaxTurnMs = 5;
    static constexpr int kAcceptPauseMs = 100;
    static constexpr int kMaxWaitingPackets = 1000; // received, not yet handled, per connection
    // Descriptors kept free of connections: the database, the web server, the threads, and
    // the accept that takes one more connection before the oldest unsigned one is closed.
    static constexpr long kReservedFiles = 128;
    // Log pruning: rows looked at per pass (a few milliseconds of work), and the pause between
    // passes while old rows remain and once they are gone.
    static constexpr int kPruneBatch = 200;
    static constexpr int kPruneBusyMs = 20;
    static constexpr int kPruneIdleMs = 10000;

    explicit CMessageServer(const CServerOptions& options, QObject* parent = nullptr);
    ~CMessageServer() override;

    // Opens the database and starts listening; throws CDatabaseError, false when the port is
    // taken.
    bool Start(QString* error);
    quint16 Port() const;

    const CServerOptions& Options() const { return m_options; }
    CUserStore& Store() { return m_store; }
    bool StorageFull() const { return m_pDb->storageFull(); }
    CPasswordHasher& Hasher() { return *m_pHasher; }
    CCommandTable& Commands() { return m_commands; }
    CPresence& Presence() { return *m_pPresence; }
    qint64 Now() const;

    // The connection of a signed-on user, or null.
    CClientConnection* FindOnline(const QString& email) const { return m_mapOnline.value(email); }
    const QHash<QString, CClientConnection*>& Online() const { return m_mapOnline; }
    int ConnectionCount() const { return int(m_mapConnections.size()); }

    void Send(CClientConnection& conn, const COutPacket& out) { conn.Queue(out.packet()); }

    // Users at other nodes of a cluster (alone: nobody).
    IRouting& Routing() { return *m_pRouting; }
    bool OnlineAnywhere(const QString& email) const
    {
        return FindOnline(email) || m_pRouting->Remote(email);
    }
    // Queues a packet for the user here, or routes it to the node where the user is signed
    // on; false when the user is signed on nowhere.
    bool SendToUser(const QString& email, const QByteArray& wire);
    bool SendToUser(const QString& email, const COutPacket& out);
    // The user of conn signed on at another node since: this session ends as a replaced one.
    void ReplacedElsewhere(CClientConnection& conn);
    // A user at another node is gone without signing off (its node died or left).
    void RemoteUserLost(const CRouteUser& user);
    void SendError(CClientConnection& conn, const QString& text);

    // Runs fn as one handler: its writes in a savepoint of the turn, its output undone when
    // it fails.
    void RunGuarded(CClientConnection* conn, const std::function<void()>& fn);
    // Delivers the packets held while a password was checked.
    void DrainBacklog(CClientConnection& conn) { Pump(conn); }
    // Handles what waits in the connection's input (a long answer's next step first) as far as
    // its unsent output and its share of the server's time allow.
    void Pump(CClientConnection& conn);
    // Sends a long answer in steps (see CClientConnection::m_fnContinue); runs after the
    // current handler.
    void Continue(CClientConnection& conn, std::function<bool()> step);
    const CFloodLimits& Limits() const { return m_limits; }

    // Sign-on register
    void SignOn(CClientConnection& conn, const CUserRecord& user);
    void SignOff(CClientConnection& conn);

    // IConnectionOwner
    void OnPacket(CClientConnection& conn, std::unique_ptr<Packet> packet) override;
    void OnClosed(CClientConnection& conn) override;
    void OnQueue(CClientConnection& conn) override;
    void OnInput(CClientConnection& conn) override;

    // IIoSink: packets and closes from the socket threads.
    void PushEvents(std::vector<CIoEvent>& events) override;

    void OnIncoming(qintptr descriptor); // a new peer, from the listener

protected:
    bool event(QEvent* e) override;

private:
    void UpdateAccepting();
    bool MayRun(CClientConnection& conn); // false: Pump runs again when the reason has passed
    void CountUnsigned(CClientConnection& conn, bool counted);
    void ScheduleEndOfTurn();
    void EndTurn();
    void OnSynced(quint64 turn, bool ok);
    void PruneLog();
    void EndReplacedSession(CClientConnection& previous);

    CServerOptions m_options;
    CFloodLimits m_limits;
    std::unique_ptr<CDatabase> m_pDb; // before the store, which uses it
    CUserStore m_store;
    CCommandTable m_commands;
    std::unique_ptr<CPasswordHasher> m_pHasher;
    CListener* m_pListener = nullptr; // child
    std::vector<std::unique_ptr<CIoWorker>> m_ioWorkers; // each runs its own thread
    size_t m_nNextWorker = 0;
    quint64 m_nNextConnection = 0;
    std::mutex m_inboxMutex;
    std::vector<CIoEvent> m_inbox; // guarded by m_inboxMutex
    std::unique_ptr<CPresence> m_pPresence;
    std::unique_ptr<CCommitSyncer> m_pSyncer;
    std::unique_ptr<CSignOnHandlers> m_pSignOn;
    std::unique_ptr<CContactHandlers> m_pContacts;
    std::unique_ptr<CMessagingHandlers> m_pMessaging;
    std::unique_ptr<CProfileHandlers> m_pProfile;
    std::unique_ptr<CTransferHandlers> m_pTransfers;
    std::unique_ptr<CConferenceHandlers> m_pConferences;
    std::unique_ptr<IRouting> m_pRouting; // after the handlers: it goes first

    QHash<QString, CClientConnection*> m_mapOnline;
    QHash<quint64, CClientConnection*> m_mapConnections;
    QMap<quint64, CClientConnection*> m_mapUnsigned; // not signed on, oldest first
    QHash<QString, int> m_mapUnsignedByAddress;
    std::atomic<qint64> m_nInputTotal{0}; // partial messages held by the socket threads
    QElapsedTimer m_clock;
    QList<QPointer<CClientConnection>> m_listTurnOutput; // connections with bytes this turn
    QList<QPair<QPointer<CClientConnection>, qsizetype>> m_listHandlerMarks;
    int m_nHandlerDepth = 0;
    qsizetype m_nMaxConnections = 1000;
    bool m_bTurnScheduled = false;
    QTimer m_turnTimer; // ends a turn that the loop's going idle has not ended
    QTimer m_pruneTimer; // deletes old log entries a few at a time
    QElapsedTimer m_lastCommit;
    quint64 m_nTurn = 0;
    QMap<quint64, QList<QPointer<CClientConnection>>> m_mapHeld; // turn -> waiting output
};
