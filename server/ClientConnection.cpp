#include "ClientConnection.h"

CClientConnection::CClientConnection(quint64 id, QString peerAddress, CIoWorker& io,
                                     IConnectionOwner& owner, const CFloodLimits& limits,
                                     QObject* parent)
    : QObject(parent), m_nId(id), m_strPeerAddress(std::move(peerAddress)), m_io(io),
      m_owner(owner), m_limits(limits)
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
    m_io.Write(m_nId, std::exchange(m_baOut, {}), std::exchange(m_bCloseAfterFlush, false));
}

void CClientConnection::Hold(quint64 turn)
{
    if (m_bClosed || (m_baOut.isEmpty() && !m_bCloseAfterFlush))
        return;
    m_held.push_back({turn, std::exchange(m_baOut, {}), std::exchange(m_bCloseAfterFlush, false)});
}

void CClientConnection::Release(quint64 syncedTurn)
{
    // Only what the synced turns queued goes out. m_baOut may already hold the output of the
    // turn still running: it is not on disk yet, and sending it first would put a later
    // turn's reply ahead of an earlier one (a relayed receipt before the log it updates).
    QByteArray ready;
    bool close = false;
    while (!m_held.empty() && m_held.front().m_nTurn <= syncedTurn) {
        ready += m_held.front().m_baBytes;
        close = close || m_held.front().m_bClose;
        m_held.pop_front();
    }
    if (m_bClosed || (ready.isEmpty() && !close))
        return;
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
    m_backlog.clear();
    m_held.clear();
    m_io.Abort(m_nId);
    Closed();
}

void CClientConnection::OnPeerPacket(std::unique_ptr<Packet> packet)
{
    if (m_bClosed)
        return;
    if (m_bAuthPending) {
        if (int(m_backlog.size()) >= m_limits.m_nMaxBacklog) {
            Drop();
            return;
        }
        m_backlog.push_back(std::move(packet));
        return;
    }
    m_owner.OnPacket(*this, std::move(packet));
}

void CClientConnection::OnPeerClosed()
{
    if (!m_bClosed)
        Closed();
}

std::deque<std::unique_ptr<Packet>> CClientConnection::TakeBacklog()
{
    return std::exchange(m_backlog, {});
}

void CClientConnection::PutBackBacklog(std::deque<std::unique_ptr<Packet>> rest)
{
    while (!m_backlog.empty()) {
        rest.push_back(std::move(m_backlog.front()));
        m_backlog.pop_front();
    }
    m_backlog = std::move(rest);
}

void CClientConnection::Closed()
{
    m_bClosed = true;
    m_owner.OnClosed(*this);
}
