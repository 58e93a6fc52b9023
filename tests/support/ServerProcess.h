#pragma once

// Starts qvserverd from the build's bin folder on an ephemeral port with a database in a
// temporary folder, for end-to-end tests. The server is stopped when the object goes.
// With QV_TEST_STORE=postgresql in the environment the database is instead a fresh one in the
// test program's PostgreSQL cluster (PgCluster).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ServerProcess
{
public:
    struct Options
    {
        bool m_bWeb = false;     // also serve the web pages on an ephemeral port
        QStringList m_listExtra; // further command-line options
        bool m_bPostgres = UsePostgresByDefault();
    };
    // The store the environment asks for (QV_TEST_STORE).
    static bool UsePostgresByDefault();

    ServerProcess();
    explicit ServerProcess(Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server and waits (bounded) until it listens. A second start reuses the same
    // database, so a test can stop or kill it and start it again.
    bool start();
    void stop(); // SIGTERM and wait
    void kill(); // SIGKILL and wait: nothing gets a chance to be written
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_nPort; }
    quint16 webPort() const { return m_nWebPort; }
    QString databasePath() const;
    bool usesPostgres() const { return m_options.m_bPostgres; }
    QString databaseUrl() const { return m_strDatabaseUrl; } // PostgreSQL, once started
    // PostgreSQL: use this database (another server's databaseUrl()) instead of a fresh one.
    void shareDatabase(const QString& url) { m_strDatabaseUrl = url; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    // The server's peak resident memory so far (KiB; -1 when unknown).
    qint64 peakMemoryKiB() const;
    QString errorString() const { return m_strError; }
    static QString binaryPath();

private:
    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_strDatabaseUrl; // PostgreSQL: made at the first start, kept for restarts
    quint16 m_nPort = 0;
    quint16 m_nWebPort = 0;
    QString m_strError;
};
