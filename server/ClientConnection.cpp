/*
 * Carries one peer's traffic between the server's turns and the socket thread. Queue appends to
 * the current turn's buffer, which then either goes straight out through Flush or is parked by
 * Hold under its turn number until Release. Received packets take the other way: OnPeerPacket
 * stores them and tells the owner, and they wait for TakeInput. Once m_bClosed is set nothing more
 * is queued or written, and the owner hears OnClosed once.
 */
#include "ClientConnection.h"

namespace {
// About what a received packet holds in memory: its parameters and a header.
qint64 HeldSize(const Packet& packet)
{
    // Added on arrival and subtracted in TakeInput, so a packet must not change while it waits.
    // Parameters of 100 and 20 bytes count as 256 + 132 + 52 = 440.
    qint64 size = 256;
    for (const PacketParam& param : packet.m_listParams)
        size += param.m_nSize + 32;
    return size;
}
} // namespace

CClientConnection::CClientConnection(quint64 id, QString peerAddress, CIoWorker& io,
                                     IConnectionOwner& owner, const CFloodLimits& limits,
                                     QObject* parent)
    : QObject(parent), m_nId(id), m_strPeerAddress(std::move(peerAddress)), m_io(io),
      m_owner(owner), m_limits(limits), m_pGauge(std::make_shared<COutputGauge>())
{
}

CClientConnection::~CClientConnection() = default;

void CClientConnection::Queue(const Packet& packet)
{
    if (m_bClosed)
        return;
    QByteArray wire;
    packet.MakeBuffer(wire);
    Queue(wire);
}

void CClientConnection::Queue(const QByteArray& wire)
{
    if (m_bClosed)
        return;
    m_owner.OnQueue(*this);
    m_baOut += wire;
}

void CClientConnection::TruncateQueued(qsizetype size)
{
    if (size < m_baOut.size())
        m_baOut.truncate(size);
}

void CClientConnection::Flush()
{
    if (m_bClosed) {
        m_baOut.clear();
        return;
    }
    if (m_baOut.isEmpty() && !m_bCloseAfterFlush)
        return;
    m_pGauge->m_nUnsent += m_baOut.size();
    m_io.Write(m_nId, std::exchange(m_baOut, {}), std::exchange(m_bCloseAfterFlush, false));
}

void CClientConnection::Hold(quint64 turn)
{
    // A close without bytes is held too, so it keeps its place behind the output of earlier turns.
    if (m_bClosed || (m_baOut.isEmpty() && !m_bCloseAfterFlush))
        return;
    m_nHeldBytes += m_baOut.size();
    m_held.push_back({turn, std::exchange(m_baOut, {}), std::exchange(m_bCloseAfterFlush, false)});
}

void CClientConnection::Release(quint64 syncedTurn)
{
    // Only what the synced turns queued goes out. m_baOut may already hold the output of the
    // turn still running: it is not on disk yet, and sending it first would put a later
    // turn's reply ahead of an earlier one (a relayed receipt before the log it updates).
    QByteArray ready;
    bool close = false;
    // With turns 5, 6 and 8 held, Release(6) sends 5 and 6 in one write and leaves 8.
    while (!m_held.empty() && m_held.front().m_nTurn <= syncedTurn) {
        ready += m_held.front().m_baBytes;
        close = close || m_held.front().m_bClose;
        m_held.pop_front();
    }
    // Comes before the closed check because OnPeerClosed leaves held output in place.
    m_nHeldBytes -= ready.size();
    if (m_bClosed || (ready.isEmpty() && !close))
        return;
    m_pGauge->m_nUnsent += ready.size();
    m_io.Write(m_nId, std::move(ready), close);
}

void CClientConnection::CloseAfterFlush()
{
    m_bCloseAfterFlush = true;
    m_owner.OnQueue(*this); // makes sure a flush comes
}

void CClientConnection::Drop()
{
    if (m_bClosed)
        return;
    m_baOut.clear();
    m_input.clear();
    m_nInputBytes = 0;
    m_held.clear();
    m_nHeldBytes = 0;
    m_fnContinue = nullptr;
    m_io.Abort(m_nId);
    Closed();
}

void CClientConnection::OnPeerPacket(std::unique_ptr<Packet> packet)
{
    if (m_bClosed)
        return;
    m_nInputBytes += HeldSize(*packet);
    m_input.push_back(std::move(packet));
    m_owner.OnInput(*this);
}

void CClientConnection::OnPeerClosed()
{
    if (!m_bClosed)
        Closed();
}

void CClientConnection::PauseReading(bool pause)
{
    if (m_bClosed || m_bReadingPaused == pause)
        return;
    m_bReadingPaused = pause;
    m_io.PauseReading(m_nId, pause);
}

void CClientConnection::SetAuthPending(bool pending)
{
    if (m_bAuthPending == pending)
        return;
    m_bAuthPending = pending;
    if (!m_bClosed)
        m_io.SetChecking(m_nId, pending);
}

void CClientConnection::TellSignedOn(bool signedOn)
{
    if (!m_bClosed)
        m_io.SetSignedOn(m_nId, signedOn);
}

std::unique_ptr<Packet> CClientConnection::TakeInput()
{
    // The caller checks HasInput first: front() on an empty deque is undefined.
    std::unique_ptr<Packet> packet = std::move(m_input.front());
    m_input.pop_front();
    m_nInputBytes -= HeldSize(*packet);
    return packet;
}

void CClientConnection::Closed()
{
    // Set before the owner is told, so whatever it calls back here already finds the connection
    // closed.
    m_bClosed = true;
    m_owner.OnClosed(*this);
}
