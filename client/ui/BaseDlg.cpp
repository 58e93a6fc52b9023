#include "ui/BaseDlg.h"

#include "ui/IconStore.h"
#include "ui/WindowPlacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QShowEvent>

namespace {

std::function<void()>& Drain()
{
    static std::function<void()> drain;
    return drain;
}

bool g_bDraining = false;
bool g_bDrainQueued = false;

// Newest first; windows that are gone drop out.
QList<QPointer<QWidget>>& RecentWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// The window manager frames a new window within a few event-loop turns; checks stop after
// about two seconds (and at once where windows have no frame, as offscreen).
constexpr int kSettleIntervalMs = 25;
constexpr int kSettleChecks = 80;

void RunDrain()
{
    g_bDrainQueued = false;
    if (g_bDraining || !Drain())
        return; // the drain under way takes what waits
    g_bDraining = true;
    Drain()();
    g_bDraining = false;
}

} // namespace

CBaseDlg::CBaseDlg(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // The one program icon carries the large and the small picture (scalable).
    setWindowIcon(CIconStore::ApplicationIcon());
    m_timerSettle.setInterval(kSettleIntervalMs);
    connect(&m_timerSettle, &QTimer::timeout, this, &CBaseDlg::Settle);
}

void CBaseDlg::SetMailboxDrain(std::function<void()> drain)
{
    Drain() = std::move(drain);
}

void CBaseDlg::DrainMailbox()
{
    // A move or resize may come from inside any code (a window shown by a handler, by its
    // opener): the drain runs from the event loop instead, once for many events.
    if (g_bDrainQueued || !Drain())
        return;
    g_bDrainQueued = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &RunDrain, Qt::QueuedConnection);
}

QWidget* CBaseDlg::RecentWindow()
{
    auto& windows = RecentWindows();
    windows.removeAll(nullptr);
    for (const QPointer<QWidget>& window : std::as_const(windows)) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void CBaseDlg::NoteRecentWindow(QWidget* window)
{
    auto& windows = RecentWindows();
    windows.removeAll(nullptr);
    windows.removeAll(window);
    windows.prepend(window);
}

void CBaseDlg::PlaceFrameAt(const QPoint& frameTopLeft)
{
    m_placement = Placement{frameTopLeft, nullptr};
    WindowPlacer::MoveFrame(this, WindowPlacer::KeptOnScreen(this, frameTopLeft).topLeft());
    if (isVisible())
        Settle();
}

void CBaseDlg::showEvent(QShowEvent* event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    if (isWindow() && !event->spontaneous())
        PlaceForShow();
    QDialog::showEvent(event);
    if (isWindow() && !event->spontaneous())
        NoteRecentWindow(this);
}

void CBaseDlg::PlaceForShow()
{
    if (const auto stored = StoredFramePosition()) {
        m_placement = Placement{*stored, nullptr};
    } else if (!testAttribute(Qt::WA_Moved)) {
        // No place given: over the window it belongs to (QDialog's own centring would count
        // the frame twice or not at all).
        QWidget* owner = parentWidget() ? parentWidget()->window() : RecentWindow();
        m_placement = Placement{std::nullopt, owner != this ? owner : nullptr};
    } else if (!m_placement) {
        // Where it was (or where its opener moved it), still whole on screen.
        m_placement = Placement{pos(), nullptr};
    }
    const QRect target = m_placement->frameTopLeft
                             ? WindowPlacer::KeptOnScreen(this, *m_placement->frameTopLeft)
                             : WindowPlacer::CentredOver(this, m_placement->owner);
    WindowPlacer::MoveFrame(this, target.topLeft());
    m_nSettleChecks = 0;
    m_timerSettle.start();
}

void CBaseDlg::Settle()
{
    if (!m_placement || !isVisible()) {
        m_timerSettle.stop();
        return;
    }
    if (frameGeometry().size() == size()) {
        // Not framed yet.
        if (++m_nSettleChecks >= kSettleChecks) {
            m_timerSettle.stop();
            m_placement.reset();
        }
        return;
    }
    const Placement placement = *m_placement;
    m_placement.reset();
    m_timerSettle.stop();
    const QRect target = placement.frameTopLeft
                             ? WindowPlacer::KeptOnScreen(this, *placement.frameTopLeft)
                             : WindowPlacer::CentredOver(this, placement.owner);
    WindowPlacer::MoveFrame(this, target.topLeft());
}

void CBaseDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    DrainMailbox();
}

void CBaseDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    DrainMailbox();
}

void CBaseDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isWindow())
        NoteRecentWindow(this);
}
