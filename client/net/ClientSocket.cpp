#include "net/ClientSocket.h"

#include "net/PacketCopy.h"
#include "net/SocketThread.h"

CClientSocket::CClientSocket(CSocketThread* owner) : m_pOwner(owner) {}

CClientSocket::~CClientSocket()
{
    StopWatching();
}

void CClientSocket::WatchForClose()
{
    if (m_bWatching)
        return;
    m_bWatching = true;
    connect(this, &QAbstractSocket::disconnected, this, &CClientSocket::ReportClosed);
    connect(this, &QAbstractSocket::errorOccurred, this, [this](SocketError error) {
        // A blocking wait that ran out is not the end of the connection.
        if (error != SocketTimeoutError)
            ReportClosed();
    });
}

void CClientSocket::StopWatching()
{
    m_bWatching = false;
    disconnect(this, &QAbstractSocket::disconnected, this, nullptr);
    disconnect(this, &QAbstractSocket::errorOccurred, this, nullptr);
}

void CClientSocket::ReportClosed()
{
    if (!m_bWatching || m_bCloseReported)
        return;
    m_bCloseReported = true;
    const int socketError = int(error());
    abort();
    m_pOwner->OnSocketClosed(socketError);
}

void CClientSocket::processPacket(Packet* packet)
{
    // The framer drops its shell of the packet after this call: the contents move on.
    if (packet)
        m_pOwner->OnPacketReceived(PacketCopy::Take(*packet));
}
