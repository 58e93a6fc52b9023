/*
 * Brings up a private PostgreSQL server for a test program and hands out fresh databases on it.
 * shared() tries once to start the cluster: start() finds the programs, runs initdb in the
 * temporary folder, launches postgres and reads its log until connections are accepted.
 * createDatabase() then connects through the socket, using a URL from url(), and returns the URL
 * of the new database. Failures of both end up in g_strError, which success does not clear, so
 * lastError() has a meaning only right after a failure.
 */
#include "PgCluster.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <libpq-fe.h>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr int kStartMs = 60000;
constexpr const char* kUser = "qv";
constexpr int kPort = 5432; // names the socket file only: the cluster has no TCP listener

QString g_strError;
// Points at the static pointer inside shared(), so that the post routine, a lambda without
// captures, can reach it. Null until a start succeeds.
std::unique_ptr<PgCluster>* g_pShared = nullptr;

// Root cannot run PostgreSQL; the cluster's files and processes belong to "nobody" then.
const passwd* RunAs()
{
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

// Runs in the child between fork and exec: drop root, then die with the test program.
void PrepareChild()
{
    if (const passwd* pw = RunAs()) {
        ::setgroups(0, nullptr);
        // The group goes first, since setgid is refused once setuid has given up root. If either
        // call fails the child leaves with 127 before exec, so the program is not run with root's
        // rights.
        if (::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
            ::_exit(127);
    }
    // Set after the change of user, which would clear it.
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
}

std::unique_ptr<QProcess> Child(const QString& program, const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(program);
    p->setArguments(args);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setChildProcessModifier(PrepareChild);
    return p;
}
} // namespace

QString PgCluster::binDir()
{
    const QString env = qEnvironmentVariable("QV_TEST_PG_BIN");
    if (!env.isEmpty())
        return env;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty())
        return QFileInfo(onPath).absolutePath();
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first: as text "9" would beat "16". A name such as "9.6" is no
    // integer, so toInt() gives 0 and it comes last: 16, 14, 9.6.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString bin = lib.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

QString PgCluster::lastError()
{
    return g_strError;
}

PgCluster* PgCluster::shared()
{
    static std::unique_ptr<PgCluster> cluster;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated: later calls return null at
        // once instead of going through the timeouts again.
        tried = true;
        std::unique_ptr<PgCluster> c(new PgCluster);
        if (c->start(&g_strError)) {
            cluster = std::move(c);
            // From here on the post routine empties the static pointer when the application object
            // is destroyed, and the static's own destruction later finds nothing to stop. tried
            // stays true, so shared() returns null after that.
            g_pShared = &cluster;
            // Stopped with the application, while QProcess still works.
            qAddPostRoutine([] {
                if (g_pShared)
                    g_pShared->reset();
            });
        }
    }
    return cluster.get();
}

PgCluster::~PgCluster()
{
    // Runs before the members are destroyed, so postgres is stopped before m_dir removes the
    // folder it works in.
    stop();
}

bool PgCluster::start(QString* error)
{
    const QString bin = binDir();
    if (bin.isEmpty()) {
        *error = QStringLiteral("PostgreSQL is not installed (no pg_ctl)");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The folder must change hands before initdb runs: QTemporaryDir opens it to its owner alone,
    // and initdb, running as nobody, has to create the data folder inside.
    if (const passwd* pw = RunAs()) {
        if (::chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("cannot hand the cluster's folder to nobody");
            return false;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    auto initdb = Child(bin + QStringLiteral("/initdb"),
                        {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(kUser),
                         QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                         QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                         QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")});
    initdb->start();
    if (!initdb->waitForFinished(kStartMs) || initdb->exitCode() != 0) {
        *error = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb->readAll());
        return false;
    }
    // No TCP at all; durability of the test data does not matter, the speed of the suite does.
    m_postgres = Child(bin + QStringLiteral("/postgres"),
                       {QStringLiteral("-D"), data, QStringLiteral("-k"), m_dir.path(),
                        QStringLiteral("-p"), QString::number(kPort), QStringLiteral("-c"),
                        QStringLiteral("listen_addresses="), QStringLiteral("-c"),
                        QStringLiteral("fsync=off"), QStringLiteral("-c"),
                        QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                        QStringLiteral("shared_buffers=16MB"), QStringLiteral("-c"),
                        QStringLiteral("wal_writer_delay=10000")});
    m_postgres->start();
    if (!m_postgres->waitForStarted(kStartMs)) {
        *error = QStringLiteral("postgres did not start: ") + m_postgres->errorString();
        return false;
    }
    // Its log says when it takes connections.
    QByteArray log;
    const QDeadlineTimer deadline(kStartMs);
    while (!log.contains("ready to accept connections")) {
        if (m_postgres->state() == QProcess::NotRunning ||
            (!m_postgres->waitForReadyRead(int(deadline.remainingTime())) &&
             deadline.hasExpired())) {
            *error = QStringLiteral("postgres did not start: ") + QString::fromLocal8Bit(log);
            stop();
            return false;
        }
        log += m_postgres->readAll();
    }
    // Later log lines are read and dropped, so a full pipe never stops the server.
    QObject::connect(m_postgres.get(), &QProcess::readyRead, m_postgres.get(),
                     [p = m_postgres.get()] { p->readAll(); });
    return true;
}

void PgCluster::stop()
{
    if (!m_postgres)
        return;
    if (m_postgres->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_postgres->processId()), SIGQUIT); // immediate shutdown: nothing to keep
        if (!m_postgres->waitForFinished(10000)) {
            m_postgres->kill();
            m_postgres->waitForFinished(10000);
        }
    }
    m_postgres.reset();
}

QString PgCluster::url(const QString& database) const
{
    // Built by concatenation: the encoded folder holds % signs that arg() would take for its own.
    return QStringLiteral("postgresql:///") + database + QStringLiteral("?host=") +
           QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path())) + QStringLiteral("&port=") +
           QString::number(kPort) + QStringLiteral("&user=") + QLatin1String(kUser);
}

QString PgCluster::createDatabase()
{
    // The counter goes up even when the creation fails, so a cluster does not use a name twice:
    // qv_1, qv_2 and so on. Lower-case letters, an underscore and digits need no quoting in the
    // SQL below.
    const QString name = QStringLiteral("qv_%1").arg(++m_nDatabases);
    // CREATE DATABASE needs a session in a database that already exists; initdb makes the one
    // called postgres. The handle has to go to PQfinish even when connecting failed.
    PGconn* conn = PQconnectdb(url(QStringLiteral("postgres")).toUtf8().constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        // template0 takes no connections by default, so no other session gets in the way of
        // copying it.
        const QByteArray sql = "CREATE DATABASE " + name.toLatin1() + " TEMPLATE template0";
        PGresult* res = PQexec(conn, sql.constData());
        ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        if (!ok)
            g_strError = QString::fromUtf8(PQresultErrorMessage(res));
        PQclear(res);
    } else {
        g_strError = QString::fromUtf8(PQerrorMessage(conn));
    }
    PQfinish(conn);
    return ok ? url(name) : QString();
}
