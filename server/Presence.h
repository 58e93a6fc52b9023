#pragma once

// Who sees whom: watchers of a user are the users who have that user in one of their groups;
// a blocked pair (either way round) sees nothing of each other, and a hidden user is seen by
// nobody.

#include <QString>
#include <QStringList>

class CMessageServer;
class CClientConnection;

class CPresence
{
public:
    explicit CPresence(CMessageServer& server) : m_server(server) {}

    // Either of the two blocks the other.
    bool BlockedPair(const QString& a, const QString& b);
    // The user at target is online and visible to viewer.
    bool OnlineFor(const QString& viewer, const QString& target);
    // Sends command (from the user of conn, with an optional text) to every online watcher.
    void NotifyWatchers(CClientConnection& conn, const char* command,
                        const QString* text = nullptr);
    // Sends command from a user who is not signed on here to the watchers signed on here.
    void NotifyLocalWatchers(const QString& email, const char* command);
    // Sends command (with an optional text) from 'from' to 'to' when to is online and watches
    // from; whether it was sent.
    bool NotifyOne(const QString& from, const QString& to, const char* command,
                   const QString* text = nullptr);
    // LOGGEDON with those of contacts online for the user of conn, then AWAY with its text for
    // each of them that is away: the states a fresh sign-on shows.
    void SendOnlineStates(CClientConnection& conn, const QStringList& contacts);

private:
    CMessageServer& m_server;
};
