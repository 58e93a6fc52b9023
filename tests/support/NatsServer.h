#pragma once

// A throw-away NATS server for the cluster tests: nats-server on an ephemeral loopback port,
// its working folder a temporary one, stopped when the object goes and killed with the test
// program however that ends.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class NatsServer
{
public:
    // nats-server's path ($QV_TEST_NATS, the PATH or /usr/sbin); empty when not installed.
    static QString binaryPath();

    NatsServer() = default;
    ~NatsServer();
    NatsServer(const NatsServer&) = delete;
    NatsServer& operator=(const NatsServer&) = delete;

    // Starts it and waits (bounded) until it takes clients; a restart keeps the port.
    bool start();
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_nPort; }
    QString url() const { return QStringLiteral("nats://127.0.0.1:%1").arg(m_nPort); }
    QString errorString() const { return m_strError; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_nPort = 0;
    QString m_strError;
};
