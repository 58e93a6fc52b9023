#include "ui/WindowPlacer.h"

#include "core/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacer {

namespace {

bool HasKnownFrame(const QWidget* window)
{
    return window->isVisible() && window->frameGeometry().size() != window->size();
}

QMargins MarginsOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

} // namespace

QList<QRect> AvailableAreas()
{
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

QMargins FrameMargins(const QWidget* window)
{
    if (HasKnownFrame(window))
        return MarginsOf(window);
    // Windows of one program are framed alike; the first framed one is a good guess.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && HasKnownFrame(other) &&
            !(other->windowFlags() & Qt::FramelessWindowHint) &&
            other->windowType() != Qt::Popup && other->windowType() != Qt::ToolTip)
            return MarginsOf(other);
    }
    return {};
}

QRect FrameRect(const QWidget* window)
{
    if (HasKnownFrame(window))
        return window->frameGeometry();
    const QMargins margins = FrameMargins(window);
    return QRect(window->pos(), window->size().grownBy(margins));
}

QRect CentredOver(const QWidget* window, const QWidget* owner)
{
    const QRect over = owner && owner->isVisible() ? FrameRect(owner) : QRect();
    return WindowPlacement::CentreOver(FrameRect(window).size(), over, AvailableAreas());
}

QRect KeptOnScreen(const QWidget* window, const QPoint& frameTopLeft)
{
    return WindowPlacement::KeepOnScreen(QRect(frameTopLeft, FrameRect(window).size()),
                                         AvailableAreas());
}

void MoveFrame(QWidget* window, const QPoint& frameTopLeft)
{
    // A top-level window's pos() and move() are its frame's; once the frame is known the
    // move is exact, before that the settling in CBaseDlg corrects what the manager did.
    window->move(frameTopLeft);
}

} // namespace WindowPlacer
