/*
 * Sends notices to the desktop's service or, failing that, to the tray, with m_state deciding the
 * way in Show. The first notice starts Ask; OnCapabilities settles the state and shows what was
 * waiting. Send then issues Notify, and OnNotified files the returned id under the notice's kind,
 * which is how later clicks, closings and withdrawals find it. A change of the service's owner
 * puts the state back to Unknown and starts the round again.
 */
#include "app/widgets/DesktopNotifier.h"

#include "ui/IconStore.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSystemTrayIcon>

namespace {

Q_LOGGING_CATEGORY(lcNotices, "qv.notices", QtWarningMsg)

const QString kDefaultAction = QStringLiteral("default");
// In milliseconds, as QSystemTrayIcon::showMessage takes it.
constexpr int kTrayMessageMs = 10000;

QString Category(NoticeKind kind)
{
    // The freedesktop notification categories, so a desktop can sort our notices.
    switch (kind) {
    case NoticeKind::HeldMessage:
        return QStringLiteral("im.received");
    case NoticeKind::Invitation:
        return QStringLiteral("im");
    case NoticeKind::FileOffer:
        return QStringLiteral("transfer");
    case NoticeKind::ContactOnline:
        return QStringLiteral("presence.online");
    }
    return QString();
}

QDBusMessage Call(const QString& method)
{
    return QDBusMessage::createMethodCall(QLatin1String(CDesktopNotifier::kService),
                                          QLatin1String(CDesktopNotifier::kPath),
                                          QLatin1String(CDesktopNotifier::kInterface), method);
}

} // namespace

CDesktopNotifier::CDesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected()) {
        // No signals or watcher are set up on this path, so the state stays Absent and notices go
        // to the tray.
        m_state = ServiceState::Absent;
        return;
    }
    const QString service = QLatin1String(kService);
    const QString path = QLatin1String(kPath);
    const QString iface = QLatin1String(kInterface);
    // Only the service's own signals, and below only for notices of ours.
    m_bus.connect(service, path, iface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    m_bus.connect(service, path, iface, QStringLiteral("NotificationClosed"), this,
                  SLOT(OnNotificationClosed(uint, uint)));
    m_pWatcher = new QDBusServiceWatcher(service, m_bus,
                                         QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_pWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &CDesktopNotifier::OnOwnerChanged);
}

CDesktopNotifier::~CDesktopNotifier()
{
    // A notice left behind would offer a click that nothing hears any more.
    for (KindState& state : m_kinds)
        for (uint id : state.ids)
            Close(id);
}

void CDesktopNotifier::SetFallbackTray(QSystemTrayIcon* tray)
{
    // The old icon may live on, and its clicks must no longer reach this object.
    if (m_pTray)
        disconnect(m_pTray, nullptr, this, nullptr);
    m_pTray = tray;
    if (tray)
        connect(tray, &QSystemTrayIcon::messageClicked, this,
                &CDesktopNotifier::OnTrayMessageClicked);
}

// --- Asking the service ------------------------------------------------------------------------

void CDesktopNotifier::Ask()
{
    // One question serves all the notices that arrive while it is open.
    if (m_state == ServiceState::Asking)
        return;
    m_state = ServiceState::Asking;
    auto* call = new QDBusPendingCallWatcher(
        m_bus.asyncCall(Call(QStringLiteral("GetCapabilities")), kAskTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &CDesktopNotifier::OnCapabilities);
}

void CDesktopNotifier::OnCapabilities(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    if (m_state != ServiceState::Asking)
        return; // the owner changed meanwhile; that asks again
    const QDBusPendingReply<QStringList> reply = *call;
    // A timeout arrives as an error too, so a silent service ends up as Absent after
    // kAskTimeoutMs.
    if (reply.isError()) {
        qCDebug(lcNotices) << "no notification service:" << reply.error().message();
        m_state = ServiceState::Absent;
    } else {
        m_state = ServiceState::Present;
        m_bMarkup = reply.value().contains(QStringLiteral("body-markup"));
    }
    // The list is emptied before the loop, so a notice queued while these are shown goes into a
    // fresh list and not the one being walked.
    const QList<Notice> waiting = std::exchange(m_waiting, {});
    for (const Notice& notice : waiting)
        Show(notice);
}

void CDesktopNotifier::OnOwnerChanged()
{
    // A new service knows nothing of the old one's notices; the next notice asks it afresh.
    for (KindState& state : m_kinds)
        state.ids.clear();
    // This also leaves Absent, so a service that starts late gets asked. The inFlight counts stay
    // as they are, because calls already sent still end in OnNotified, which lowers them.
    m_state = ServiceState::Unknown;
    if (!m_waiting.isEmpty())
        Ask();
}

// --- Notices -----------------------------------------------------------------------------------

void CDesktopNotifier::Show(const Notice& notice)
{
    switch (m_state) {
    case ServiceState::Unknown:
    case ServiceState::Asking:
        // Queued before asking; OnCapabilities shows the list in the order of arrival.
        m_waiting.append(notice);
        Ask();
        return;
    case ServiceState::Absent:
        ShowInTray(notice);
        return;
    case ServiceState::Present:
        Send(notice);
        return;
    }
}

void CDesktopNotifier::Send(const Notice& notice)
{
    KindState& state = StateOf(notice.kind);
    // Say A, B and C replace each other and come in quick succession. A is sent; B is kept in next
    // and then overwritten by C. When A's id 7 arrives, C goes out replacing 7, and B is never
    // shown. Notices that replace nothing do not wait here.
    if (notice.replacesEarlier && state.inFlight > 0) {
        // Its id is not known yet; the newest notice follows once it is.
        state.next = notice;
        return;
    }
    // Zero asks the service for a new notice; otherwise the most recent one of this kind is
    // replaced.
    const uint replaced = notice.replacesEarlier && !state.ids.isEmpty() ? state.ids.last() : 0;
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), Category(notice.kind));
    hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // The specification wants a byte for the urgency, hence uchar; a plain int would travel as
    // another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    QDBusMessage message = Call(QStringLiteral("Notify"));
    // The order and types of these arguments form the signature of Notify. Text is escaped only
    // for a service that reads markup, so that "<" appears as typed; elsewhere the escapes
    // themselves would show. The final -1 leaves the display time to the service.
    message << QGuiApplication::applicationDisplayName() << replaced
            << QStringLiteral("quorvantis") << notice.title
            << (m_bMarkup ? notice.text.toHtmlEscaped() : notice.text)
            << QStringList{kDefaultAction, tr("Open")} << hints << int(-1);
    ++state.inFlight;
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // The withdrawal count is copied now, at sending, so OnNotified can tell whether Withdraw ran
    // before the answer came.
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, notice, replaced, withdrawals = state.withdrawals](QDBusPendingCallWatcher* c) {
                OnNotified(c, notice, replaced, withdrawals);
            });
}

void CDesktopNotifier::OnNotified(QDBusPendingCallWatcher* call, const Notice& notice,
                                  uint replaced, quint64 withdrawals)
{
    call->deleteLater();
    KindState& state = StateOf(notice.kind);
    // Lowered whether the call succeeded or failed; otherwise a replacing notice kept in next
    // would wait for good.
    --state.inFlight;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        qCDebug(lcNotices) << "notice not shown:" << reply.error().message();
        // The service went or broke: this notice goes to the tray, the next one asks again.
        m_state = ServiceState::Unknown;
        ShowInTray(notice);
    } else if (state.withdrawals != withdrawals) {
        Close(reply.value()); // withdrawn while it was on its way
    } else {
        // A service may answer a replacement with a new id. If 7 was to be replaced and 9 comes
        // back, 7 is dropped and 9 added; if 7 comes back, the check below keeps it from being
        // listed twice.
        if (replaced != 0 && replaced != reply.value())
            state.ids.removeAll(replaced);
        if (!state.ids.contains(reply.value()))
            state.ids.append(reply.value());
    }
    // Waits for the last open call, so that Send can see its id. It goes through Show because an
    // error above may have set the state to Unknown, in which case the notice has to queue and ask
    // again.
    if (state.inFlight == 0 && state.next) {
        const Notice next = *std::exchange(state.next, std::nullopt);
        Show(next);
    }
}

// A notice can be in four places: on its way, held in next, waiting for the service's answer, or
// on screen. The raised counter deals with the first, as OnNotified closes an id whose count no
// longer matches: sent at 2, now 3.
void CDesktopNotifier::Withdraw(NoticeKind kind)
{
    KindState& state = StateOf(kind);
    ++state.withdrawals;
    state.next.reset();
    m_waiting.removeIf([kind](const Notice& notice) { return notice.kind == kind; });
    for (uint id : std::exchange(state.ids, {}))
        Close(id);
}

// Only sends the request and leaves the lists alone; callers take the id out themselves.
void CDesktopNotifier::Close(uint id)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage message = Call(QStringLiteral("CloseNotification"));
    message << id;
    m_bus.send(message); // no answer is needed
}

// Positions in m_kinds are the values of NoticeKind, as in StateOf, so the index converts straight
// back. The signals also report other programs' notices, for which this gives none.
std::optional<NoticeKind> CDesktopNotifier::KindOf(uint id) const
{
    for (size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i].ids.contains(id))
            return NoticeKind(i);
    return std::nullopt;
}

void CDesktopNotifier::Forget(uint id)
{
    for (KindState& state : m_kinds)
        state.ids.removeAll(id);
}

void CDesktopNotifier::OnActionInvoked(uint id, const QString& action)
{
    const std::optional<NoticeKind> kind = KindOf(id);
    if (!kind || action != kDefaultAction)
        return; // another program's notice, or an action we never offered
    // Taken out before the listener runs, so a Withdraw called from there does not close this
    // notice a second time, and a repeated signal for the same id finds no kind.
    Forget(id);
    Close(id); // services that keep a clicked notice up would offer the click twice
    if (m_pListener)
        m_pListener->NoticeClicked(*kind);
}

void CDesktopNotifier::OnNotificationClosed(uint id, uint)
{
    // The reason for closing makes no difference, and an id that is not listed changes nothing.
    Forget(id);
}

// --- The tray icon's message ---------------------------------------------------------------------

void CDesktopNotifier::ShowInTray(const Notice& notice)
{
    if (!m_pTray) {
        qCDebug(lcNotices) << "no notification service and no tray: notice dropped";
        return;
    }
    // The tray's click signal does not say which message was meant, so the latest kind is
    // remembered and overwrites the one before.
    m_trayKind = notice.kind;
    m_pTray->showMessage(notice.title, notice.text, CIconStore::ApplicationIcon(),
                         kTrayMessageMs);
    emit trayMessageShown(notice.kind, notice.title, notice.text);
}

void CDesktopNotifier::OnTrayMessageClicked()
{
    // The kind is cleared as it is handed over, so a second click on the same message reports
    // nothing.
    if (m_trayKind && m_pListener)
        m_pListener->NoticeClicked(*std::exchange(m_trayKind, std::nullopt));
}
