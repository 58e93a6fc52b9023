#pragma once

// Who sees whom: watchers of a user are the users who have that user in one of their groups;
// a blocked pair (either way round) sees nothing of each other, and a hidden user is seen by
// nobody.

#include <QString>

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
    // Sends command from 'from' to 'to' when to is online and watches from.
    void NotifyOne(const QString& from, const QString& to, const char* command);

private:
    CMessageServer& m_server;
};
