#include "ClientConnection.h"

#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcConn, "qv.server.conn", QtWarningMsg)

CClientConnection::CClientConnection(QTcpSocket* socket, IConnectionOwner& owner,
                                     const CFloodLimits& limits, QObject* parent)
    : QObject(parent), m_pSocket(socket), m_owner(owner), m_limits(limits),
      m_framer(limits.m_nMaxMessageBytes), m_dTokens(limits.m_nBurst), m_lastRefill(Clock::now())
{
    m_pSocket->setParent(this);
    // Replies are small and latency matters more than packet count; each turn's bytes for a
    // peer already go out in one write.
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CClientConnection::OnReadyRead);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CClientConnection::OnDisconnected);
    connect(m_pSocket, &QTcpSocket::errorOccurred, this, &CClientConnection::OnDisconnected);
}

CClientConnection::~CClientConnection()
{
    // The socket dies with this object; its last signals must not reach a half-gone owner.
    m_pSocket->disconnect(this);
}

QString CClientConnection::PeerAddress() const
{
    QHostAddress a = m_pSocket->peerAddress();
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped)
        a = QHostAddress(v4);
    return a.toString();
}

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
    if (!m_baOut.isEmpty()) {
        m_pSocket->write(m_baOut);
        m_baOut.clear();
        m_pSocket->flush(); // out now, not on the next turn of the loop
        if (m_pSocket->bytesToWrite() > m_limits.m_nMaxUnsentBytes) {
            qCInfo(lcConn) << "peer stopped reading; dropped" << PeerAddress();
            Drop();
            return;
        }
    }
    if (m_bCloseAfterFlush) {
        m_bCloseAfterFlush = false;
        m_pSocket->disconnectFromHost();
    }
}

void CClientConnection::Hold(quint64 turn)
{
    if (m_bClosed || (m_baOut.isEmpty() && !m_bCloseAfterFlush))
        return;
    m_held.push_back({turn, std::exchange(m_baOut, {}), std::exchange(m_bCloseAfterFlush, false)});
}

void CClientConnection::Release(quint64 syncedTurn)
{
    bool close = false;
    while (!m_held.empty() && m_held.front().m_nTurn <= syncedTurn) {
        m_baOut += m_held.front().m_baBytes;
        close = close || m_held.front().m_bClose;
        m_held.pop_front();
    }
    m_bCloseAfterFlush = m_bCloseAfterFlush || close;
    Flush();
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
    m_pSocket->abort();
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

bool CClientConnection::TakeToken()
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - m_lastRefill).count();
    m_lastRefill = now;
    m_dTokens =
        std::min<double>(m_limits.m_nBurst, m_dTokens + seconds * m_limits.m_nRatePerSecond);
    if (m_dTokens < 1.0)
        return false;
    m_dTokens -= 1.0;
    return true;
}

void CClientConnection::OnReadyRead()
{
    if (m_bClosed)
        return;
    const QByteArray bytes = m_pSocket->readAll();
    const PacketFramer::Result result =
        m_framer.feed(bytes, [this](std::unique_ptr<Packet> packet) {
            if (m_bClosed)
                return;
            if (!TakeToken()) {
                qCInfo(lcConn) << "flooding peer dropped" << PeerAddress();
                Drop();
                return;
            }
            if (m_bAuthPending) {
                if (int(m_backlog.size()) >= m_limits.m_nMaxBacklog) {
                    Drop();
                    return;
                }
                m_backlog.push_back(std::move(packet));
                return;
            }
            m_owner.OnPacket(*this, std::move(packet));
        });
    if (result != PacketFramer::Result::Ok && !m_bClosed) {
        qCInfo(lcConn) << "peer broke the framing rules; dropped" << PeerAddress();
        Drop();
    }
}

void CClientConnection::OnDisconnected()
{
    if (!m_bClosed)
        Closed();
}

void CClientConnection::Closed()
{
    m_bClosed = true;
    m_owner.OnClosed(*this);
}
