#pragma once

// The client's protocol socket. Lives on the socket thread only; hands every received packet
// and the end of the connection to its CSocketThread.

#include "QvSocket.h"

class CSocketThread;

class CClientSocket : public QvSocket
{
    Q_OBJECT
public:
    explicit CClientSocket(CSocketThread* owner);
    ~CClientSocket() override;

    // Starts reporting the end of the connection (once) to the owner. Called when the
    // connection stands; before that, a failing connect is not a closed connection.
    void WatchForClose();
    // Stops every notification; used before the owner closes the socket itself.
    void StopWatching();
    // Reports the end of the connection to the owner, at most once per socket, and closes it.
    void ReportClosed();

protected:
    void processPacket(Packet* packet) override;

private:
    CSocketThread* m_pOwner;
    bool m_bWatching = false;
    bool m_bCloseReported = false;
};
