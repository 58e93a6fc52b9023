/*
 * Runs qvserverd as a child process for tests and learns its ports from the lines it prints.
 * start() chooses the database, a file in m_dir or a PostgreSQL URL, passes the settings on the
 * command line and reads standard output until the needed ports are known. stop() and kill() end
 * the process but leave m_dir and m_strDatabaseUrl alone, which is how the next start() finds the
 * same data.
 */
#include "ServerProcess.h"

#include "PgCluster.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
constexpr int kStartTimeoutMs = 20000;

quint16 PortOf(const QByteArray& line, const char* prefix)
{
    static const QRegularExpression re(QStringLiteral(":(\\d+)\\s*$"));
    if (!line.startsWith(prefix))
        return 0;
    const auto m = re.match(QString::fromLatin1(line));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}
} // namespace

bool ServerProcess::UsePostgresByDefault()
{
    return qEnvironmentVariable("QV_TEST_STORE") == QLatin1String("postgresql");
}

ServerProcess::ServerProcess() : ServerProcess(Options{}) {}

ServerProcess::ServerProcess(Options options) : m_options(std::move(options)) {}

ServerProcess::~ServerProcess()
{
    stop();
}

QString ServerProcess::binaryPath()
{
    const QString bin = qEnvironmentVariable("QV_BUILD_BIN");
    return QDir(bin.isEmpty() ? QStringLiteral(".") : bin).filePath(QStringLiteral("qvserverd"));
}

QString ServerProcess::databasePath() const
{
    return m_dir.filePath(QStringLiteral("qv.db"));
}

qint64 ServerProcess::peakMemoryKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!pid() || !status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   20480 kB" loses its six-character label and the blanks around the
    // rest; the part before the next space gives 20480.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool ServerProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool ServerProcess::start()
{
    stop();
    if (!m_dir.isValid()) {
        m_strError = QStringLiteral("no temporary folder");
        return false;
    }
    QString database = databasePath();
    if (m_options.m_bPostgres) {
        // A URL that is already there, from an earlier start or from shareDatabase(), is used
        // again; otherwise a database is made in the shared cluster.
        if (m_strDatabaseUrl.isEmpty()) {
            PgCluster* cluster = PgCluster::shared();
            if (cluster)
                m_strDatabaseUrl = cluster->createDatabase();
            if (m_strDatabaseUrl.isEmpty()) {
                m_strError = QStringLiteral("no PostgreSQL database: ") + PgCluster::lastError();
                return false;
            }
        }
        database = m_strDatabaseUrl;
    }
    QStringList args = {QStringLiteral("--port"),
                        QStringLiteral("0"),
                        QStringLiteral("--web-port"),
                        m_options.m_bWeb ? QStringLiteral("auto") : QStringLiteral("0"),
                        QStringLiteral("--listen"),
                        host(),
                        QStringLiteral("--database"),
                        database,
                        QStringLiteral("--pwhash-cost"),
                        QStringLiteral("min"),
                        QStringLiteral("--config"),
                        m_dir.filePath(QStringLiteral("none.conf"))};
    args += m_options.m_listExtra;
    // An empty config file keeps the user's own one out of the test.
    QFile(m_dir.filePath(QStringLiteral("none.conf"))).open(QIODevice::WriteOnly);

    m_process = std::make_unique<QProcess>();
    // Kept apart so that the port lines are looked for in standard output alone, and standard
    // error is left for the failure message.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setProgram(binaryPath());
    m_process->setArguments(args);
    m_process->start();
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_strError = m_process->errorString();
        return false;
    }
    m_nPort = 0;
    m_nWebPort = 0;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // The web port is awaited only if it was asked for. A wait returns as soon as bytes arrive,
    // perhaps half a line, so whole lines alone are taken and the loop waits again for the rest.
    // An exit of the server or the timeout breaks out to the check below.
    while (!deadline.hasExpired() && (!m_nPort || (m_options.m_bWeb && !m_nWebPort))) {
        if (!m_process->canReadLine() &&
            !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            if (const quint16 p = PortOf(line, "listening on"))
                m_nPort = p;
            else if (const quint16 w = PortOf(line, "web listening on"))
                m_nWebPort = w;
        }
    }
    if (!m_nPort || (m_options.m_bWeb && !m_nWebPort)) {
        m_strError = QStringLiteral("qvserverd did not start: ") +
                     QString::fromLocal8Bit(m_process->readAllStandardError());
        kill();
        return false;
    }
    return true;
}

void ServerProcess::stop()
{
    if (!isRunning())
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(10000))
        kill();
}

void ServerProcess::kill()
{
    if (!isRunning())
        return;
    m_process->kill();
    m_process->waitForFinished(10000);
}
