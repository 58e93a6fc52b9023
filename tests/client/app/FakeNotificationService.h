#pragma once

// A private session bus for one test (its own dbus-daemon, stopped when the bus goes) and a
// stand-in for the desktop's notification service on it: it records what it is asked, hands
// out ids, and emits ActionInvoked / NotificationClosed when the test plays the user.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsUp() const { return !m_strAddress.isEmpty(); }
    QString Address() const { return m_strAddress; }
    // A new connection of its own under this name.
    QDBusConnection Connect(const QString& name);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_strAddress;
    QStringList m_listNames;
};

struct NotifyCall
{
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0; // what the service answered
};

class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Registers the service on bus; false when the name or the object could not be had.
    bool Register(QDBusConnection bus, const QStringList& capabilities = {QStringLiteral("actions"),
                                                                          QStringLiteral("body")});
    void Unregister();

    // The user clicks the notice (the "default" action); the service then closes it, as real
    // ones do (not recorded in m_listClosed, which holds what the client closed).
    void Click(uint id, const QString& action = QStringLiteral("default"));

    QList<NotifyCall> m_listNotify;
    QList<uint> m_listClosed;
    QList<uint> m_listOpen;
    int m_nCapabilityQueries = 0;

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus{QString()};
    QStringList m_listCapabilities;
    uint m_nNextId = 1;
};
