/*
 * Starts a throwaway dbus-daemon and answers as org.freedesktop.Notifications on it, so a test
 * leaves the user's own session bus alone. PrivateBus writes a config, launches the daemon and
 * reads back its address, which Connect then uses; one of those connections goes to Register.
 * Notify and CloseNotification arrive over the bus and keep m_listOpen to the ids still showing,
 * while the test calls Click directly.
 */
#include "FakeNotificationService.h"

#include <QDBusConnectionInterface>
#include <QFile>

namespace {

constexpr int kDaemonStartMs = 10000;
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

PrivateBus::PrivateBus()
{
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    // On this and the other early return the address stays empty, which is what IsUp reports as
    // false.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kDaemonStartMs))
        return;
    // A read may bring part of a line, so wait for a whole one; a timeout or the daemon's exit
    // also ends the loop.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kDaemonStartMs)) {
    }
    m_strAddress = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // QtDBus keeps named connections in a process-wide table until they are dropped by name, which
    // is why Connect records each name.
    for (const QString& name : m_listNames)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kDaemonStartMs)) {
            m_daemon.kill();
            m_daemon.waitForFinished(kDaemonStartMs);
        }
    }
}

QDBusConnection PrivateBus::Connect(const QString& name)
{
    m_listNames.append(name);
    return QDBusConnection::connectToBus(m_strAddress, name);
}

bool FakeNotificationService::Register(QDBusConnection bus, const QStringList& capabilities)
{
    m_bus = bus;
    m_listCapabilities = capabilities;
    // The object goes up before the name is claimed, so a client that sees the name appear can
    // call at once.
    return m_bus.registerObject(kPath, this,
                                QDBusConnection::ExportAllSlots |
                                    QDBusConnection::ExportAllSignals) &&
           m_bus.registerService(kService);
}

void FakeNotificationService::Unregister()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

void FakeNotificationService::Click(uint id, const QString& action)
{
    // The action is told first, while the client can still count the notice as open. An id that is
    // not open gets no closing signal.
    emit ActionInvoked(id, action);
    if (m_listOpen.removeAll(id))
        emit NotificationClosed(id, 2); // dismissed by the user
}

QStringList FakeNotificationService::GetCapabilities()
{
    ++m_nCapabilityQueries;
    return m_listCapabilities;
}

uint FakeNotificationService::Notify(const QString& app, uint replaces, const QString& icon,
                                     const QString& summary, const QString& body,
                                     const QStringList& actions, const QVariantMap& hints,
                                     int timeout)
{
    // An id is reused only while its notice is open: after ids 1 and 2, with 1 closed, replaces =
    // 1 gets 3. Zero means nothing is replaced, so ids start at 1.
    const uint id = replaces != 0 && m_listOpen.contains(replaces) ? replaces : m_nNextId++;
    if (!m_listOpen.contains(id))
        m_listOpen.append(id);
    m_listNotify.append({app, replaces, icon, summary, body, actions, hints, timeout, id});
    return id;
}

void FakeNotificationService::CloseNotification(uint id)
{
    if (!m_listOpen.removeAll(id))
        return;
    m_listClosed.append(id);
    emit NotificationClosed(id, 3); // closed by a call
}

QString FakeNotificationService::GetServerInformation(QString& vendor, QString& version,
                                                      QString& specVersion)
{
    // QtDBus sends the returned string first and the reference parameters after it as further
    // output values.
    vendor = QStringLiteral("Quorvantis tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}
