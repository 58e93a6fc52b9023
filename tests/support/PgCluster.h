#pragma once

// A throw-away PostgreSQL cluster for the tests of the shared store: initdb and postgres in a
// temporary folder, reachable only through a unix socket in that folder (so clusters of tests
// running side by side never meet), without fsync. One cluster serves a whole test program
// and goes when the program ends; each caller gets a database of its own. When run as root the
// cluster runs as the user "nobody" (PostgreSQL refuses to run as root), and it dies with the
// test program however that ends.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PgCluster
{
public:
    // The folder of pg_ctl, initdb and postgres: $QV_TEST_PG_BIN, the PATH, or the newest
    // /usr/lib/postgresql/*/bin. Empty when PostgreSQL is not installed.
    static QString binDir();

    // The program's cluster, started on first use; nullptr (with the reason in lastError) when
    // it cannot start.
    static PgCluster* shared();
    static QString lastError();

    // A new, empty database; its postgresql:// URL, or empty on failure.
    QString createDatabase();

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    PgCluster() = default;
    bool start(QString* error);
    void stop();
    QString url(const QString& database) const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_postgres;
    int m_nDatabases = 0;
};
