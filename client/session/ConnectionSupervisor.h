#pragma once

// Keeping the connection (the keep-alive PING itself goes from the socket thread), and the reconnection cycle that restores a
// dropped connection without a new sign-on. Messages queued meanwhile stay in the socket
// thread's send queue and follow the RECONNECT of the connection that succeeds.

class CPresence;
class CSessionContext;

class CConnectionSupervisor
{
public:
    static constexpr int kMaxAttempts = 50;

    CConnectionSupervisor(CSessionContext& context, CPresence& presence);

    int Attempts() const { return m_nAttempts; }
    // A new sign-on connects; a later loss starts counting from nothing.
    void ResetAttempts() { m_nAttempts = 0; }

    // The connection of the running session dropped, or a reconnection attempt failed.
    void OnConnectionLost();
    // The next attempt. False when the attempts are used up: the session is then to end.
    bool OnReconnectTimer();
    // The servers the attempt's discovery found (the context's list).
    void OnServersFound();
    void OnReconnected();

private:
    CSessionContext& m_context;
    CPresence& m_presence;
    int m_nAttempts = 0;
};
