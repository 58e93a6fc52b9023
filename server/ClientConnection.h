#pragma once

// One peer connection as the server's own thread sees it: the outgoing bytes of the current
// turn and those waiting for their commit to reach the disk, the packets held while a password
// is checked, and the state of the user signed on over it. The socket itself lives on a
// socket thread (CIoWorker).

#include "IoWorker.h"
#include "Packet.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class CClientConnection;

// What a connection reports to whoever runs it.
class IConnectionOwner
{
public:
    virtual ~IConnectionOwner() = default;
    virtual void OnPacket(CClientConnection& conn, std::unique_ptr<Packet> packet) = 0;
    virtual void OnClosed(CClientConnection& conn) = 0;
    virtual void OnQueue(CClientConnection& conn) = 0; // about to queue bytes for the peer
    virtual void OnInput(CClientConnection& conn) = 0; // packets wait in its input queue
};

class CClientConnection : public QObject
{
    Q_OBJECT
public:
    CClientConnection(quint64 id, QString peerAddress, CIoWorker& io, IConnectionOwner& owner,
                      const CFloodLimits& limits, QObject* parent = nullptr);
    ~CClientConnection() override;

    quint64 Id() const { return m_nId; }
    const std::shared_ptr<COutputGauge>& Gauge() const { return m_pGauge; }
    // Bytes for the peer that it has not taken yet: this turn's, those waiting for their
    // commit, and those on the socket thread.
    qint64 UnsentBytes() const { return m_baOut.size() + m_nHeldBytes + m_pGauge->m_nUnsent; }

    // Outgoing: bytes wait in the turn's buffer until Flush (after the turn's commit).
    void Queue(const Packet& packet);
    void Queue(const QByteArray& wire); // a packet already in wire form
    void Flush();
    // Group commit: the turn's bytes wait until the turn is on disk, then go out in order.
    void Hold(quint64 turn);
    void Release(quint64 syncedTurn);
    qsizetype QueuedBytes() const { return m_baOut.size(); }
    void TruncateQueued(qsizetype size); // undo what a failed handler queued
    void CloseAfterFlush();              // close once the queued bytes are out
    void Drop();                         // close at once, discarding queued bytes
    bool IsClosed() const { return m_bClosed; }

    // From the socket thread, through the server.
    void OnPeerPacket(std::unique_ptr<Packet> packet);
    void OnPeerClosed();

    QString PeerAddress() const { return m_strPeerAddress; }

    // Received packets wait here in order while a password is checked, while the peer's
    // unsent output is over its bound, while a long answer is still being sent, or while the
    // connection has used up its share of the server's time.
    void SetAuthPending(bool pending);
    bool AuthPending() const { return m_bAuthPending; }
    bool HasInput() const { return !m_input.empty(); }
    std::unique_ptr<Packet> TakeInput();
    qint64 InputBytes() const { return m_nInputBytes; }
    int InputCount() const { return int(m_input.size()); }
    bool m_bReadingPaused = false; // the socket thread has been told to stop reading
    void PauseReading(bool pause);
    void TellSignedOn(bool signedOn); // the socket thread's size and time limits follow it

    // A long answer sent in steps, each when the peer has taken the previous ones: the step
    // returns true when it has sent the last part.
    std::function<bool()> m_fnContinue;

    // The server time this connection may still use (ms), refilled at a steady rate.
    double m_dWorkBudgetMs = 0;
    qint64 m_nWorkRefilledMs = 0;
    bool m_bWorkTimer = false;
    bool m_bPumpQueued = false; // its requests go on in a later turn of the event loop
    quint64 m_nSliceBatch = 0;  // the input batch its current slice of server time began in
    qint64 m_nSliceNs = 0;      // server time used in that slice
    bool m_bCountedUnsigned = false; // counted among the connections not signed on

    // State of the signed-on user; m_strEmail is empty while nobody is signed on.
    QString m_strEmail;
    qint64 m_nUserId = -1;
    QString m_strNickname;
    bool m_bAway = false;
    bool m_bHidden = false;
    bool m_bShowInWhoOnline = true;
    bool m_bShowIp = false;
    QString m_strAwayText;
    QSet<QString> m_setBlocked;            // addresses this user blocks
    QHash<QString, qint64> m_mapLogCursor; // log key -> last row sent

    bool SignedOn() const { return !m_strEmail.isEmpty(); }

    bool m_bInTurnList = false; // listed for the end-of-turn flush

private:
    void Closed();

    quint64 m_nId;
    QString m_strPeerAddress;
    CIoWorker& m_io;
    IConnectionOwner& m_owner;
    const CFloodLimits& m_limits;
    std::shared_ptr<COutputGauge> m_pGauge;
    QByteArray m_baOut;
    std::deque<std::unique_ptr<Packet>> m_input;
    qint64 m_nInputBytes = 0;
    qint64 m_nHeldBytes = 0;
    struct HeldOutput
    {
        quint64 m_nTurn;
        QByteArray m_baBytes;
        bool m_bClose;
    };
    std::deque<HeldOutput> m_held;
    bool m_bAuthPending = false;
    bool m_bCloseAfterFlush = false;
    bool m_bClosed = false;
};
