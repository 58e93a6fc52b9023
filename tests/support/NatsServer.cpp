/*
 * Runs one nats-server child process for tests and learns from its log which port it serves.
 * start() ends any earlier child, launches the binary that binaryPath() finds and reads the merged
 * output until a port and the ready text have both appeared; m_nPort is set after that. stop()
 * drops the process but keeps m_nPort, so a later start() asks for the same port and url() stays
 * the same.
 */
#include "NatsServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {
constexpr int kStartMs = 20000;
}

QString NatsServer::binaryPath()
{
    const QString env = qEnvironmentVariable("QV_TEST_NATS");
    if (!env.isEmpty())
        return env;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("nats-server"));
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(QStringLiteral("nats-server"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

NatsServer::~NatsServer()
{
    stop();
}

bool NatsServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool NatsServer::start()
{
    stop();
    const QString bin = binaryPath();
    if (bin.isEmpty()) {
        m_strError = QStringLiteral("nats-server is not installed");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(bin);
    // Port -1: one the system picks; the log says which. A restart keeps the port it had.
    m_process->setArguments({QStringLiteral("-a"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"),
                             m_nPort ? QString::number(m_nPort) : QStringLiteral("-1")});
    m_process->setWorkingDirectory(m_dir.path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before exec. The kernel then kills the server when its parent goes, even
    // if no destructor gets to run.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start();
    if (!m_process->waitForStarted(kStartMs)) {
        m_strError = m_process->errorString();
        return false;
    }
    static const QRegularExpression re(
        QStringLiteral("Listening for client connections on [^\\s]+:(\\d+)"));
    QByteArray log;
    const QDeadlineTimer deadline(kStartMs);
    quint16 port = 0;
    while (!port) {
        if (!isRunning() ||
            (!m_process->waitForReadyRead(int(deadline.remainingTime())) && deadline.hasExpired())) {
            m_strError = QStringLiteral("nats-server did not start: ") + QString::fromLocal8Bit(log);
            stop();
            return false;
        }
        log += m_process->readAll();
        const auto m = re.match(QString::fromLatin1(log));
        if (m.hasMatch() && log.contains("Server is ready"))
            port = quint16(m.captured(1).toUInt());
    }
    m_nPort = port;
    // Later log lines are read and dropped, so a full pipe never stops the server.
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(),
                     [p = m_process.get()] { p->readAll(); });
    return true;
}

void NatsServer::stop()
{
    if (!isRunning()) {
        m_process.reset();
        return;
    }
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
    m_process.reset();
}
