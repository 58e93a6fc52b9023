#pragma once

// Shared set-up of the server's end-to-end tests: one qvserverd per test program, and users
// with fresh addresses for every test.

#include "ServerProcess.h"
#include "ServerTestClient.h"

#include <QtTest>

#include <memory>

class ServerTestBase : public QObject
{
protected:
    explicit ServerTestBase(ServerProcess::Options options = {}) : m_server(std::move(options)) {}

    ServerProcess m_server;
    int m_nUser = 0;

    static QString password() { return QStringLiteral("s3cret pass"); }

    QString freshEmail(const char* name)
    {
        return QStringLiteral("%1%2@example.org").arg(QLatin1String(name)).arg(++m_nUser);
    }

    // A registered user, signed on through the whole chain.
    std::unique_ptr<ServerTestClient> user(const char* name)
    {
        auto client = std::make_unique<ServerTestClient>(freshEmail(name));
        if (!client->connectTo(m_server.port()) ||
            client->registerUser(QString::fromLatin1(name), password()) != QLatin1String("OK") ||
            !client->signOnChain(password()))
            return nullptr;
        return client;
    }

    // A registered user who has not signed on.
    std::unique_ptr<ServerTestClient> offlineUser(const char* name)
    {
        auto c = std::make_unique<ServerTestClient>(freshEmail(name));
        if (!c->connectTo(m_server.port()) ||
            c->registerUser(QString::fromLatin1(name), password()) != QLatin1String("OK"))
            return nullptr;
        return c;
    }

    // Puts contact into owner's group "Friends" (the group comes with the name).
    static bool addContact(ServerTestClient& owner, const ServerTestClient& contact,
                           const QString& group = QStringLiteral("Friends"))
    {
        owner.send(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"),
                   {contact.email(), contact.email().section(QLatin1Char('@'), 0, 0), group});
        return owner.waitFor(QStringLiteral("NEXTPREF")) != nullptr;
    }

    bool startServer()
    {
        if (!m_server.start()) {
            qWarning() << m_server.errorString();
            return false;
        }
        return true;
    }
};
