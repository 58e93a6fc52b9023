#pragma once

// Desktop notices through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus), and through the tray icon's message where no service answers. Every
// call is asynchronous, so a slow or absent service never holds up the window. The service is
// asked for its capabilities before the first notice (and again whenever its owner changes):
// notices wait for that answer, and go to the tray when there is none. A click on a notice
// ("default" action, or the tray message) reaches the listener with the notice's kind.

#include "core/Notifier.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QSystemTrayIcon;

class CDesktopNotifier : public QObject, public INotifier
{
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    static constexpr int kAskTimeoutMs = 5000; // a service that does not answer counts as absent

    // bus: the desktop's session bus; tests give a private one.
    explicit CDesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~CDesktopNotifier() override;

    // Where notices go when no service answers: the main window's tray icon, or none.
    void SetFallbackTray(QSystemTrayIcon* tray);

    void Show(const Notice& notice) override;
    void Withdraw(NoticeKind kind) override;
    void SetListener(INoticeListener* listener) override { m_pListener = listener; }

Q_SIGNALS:
    // A notice went to the tray icon instead of the service.
    void trayMessageShown(NoticeKind kind, const QString& title, const QString& text);

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    enum class ServiceState
    {
        Unknown, // not asked yet, or its owner changed since
        Asking,
        Present,
        Absent,
    };
    struct KindState
    {
        QList<uint> ids;              // shown now, oldest first
        int inFlight = 0;             // Notify calls still waiting for their id
        std::optional<Notice> next;   // a replacing notice waiting for the id in flight
        quint64 withdrawals = 0;      // counts Withdraw calls, so late ids are closed
    };

    void Ask();
    void OnCapabilities(QDBusPendingCallWatcher* call);
    void Send(const Notice& notice);
    void OnNotified(QDBusPendingCallWatcher* call, const Notice& notice, uint replaced,
                    quint64 withdrawals);
    void Close(uint id);
    void ShowInTray(const Notice& notice);
    void OnTrayMessageClicked();
    void OnOwnerChanged();
    KindState& StateOf(NoticeKind kind) { return m_kinds[size_t(kind)]; }
    std::optional<NoticeKind> KindOf(uint id) const;
    void Forget(uint id);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_pWatcher = nullptr; // child
    ServiceState m_state = ServiceState::Unknown;
    bool m_bMarkup = false; // the service reads markup in a notice's text
    QList<Notice> m_waiting; // until the service has answered
    std::array<KindState, 4> m_kinds;
    QPointer<QSystemTrayIcon> m_pTray;
    std::optional<NoticeKind> m_trayKind; // what the tray's last message told of
    INoticeListener* m_pListener = nullptr;
};
