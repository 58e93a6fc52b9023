/*
 * Picks the screen area a window frame belongs to and shifts the frame into it, by rectangle
 * arithmetic with no stored state. CentreOver works out a centred position and hands it to
 * KeepOnScreen, which asks AreaFor for the area and then fits each axis on its own with Fit.
 * Without a usable area the frame stays where it was put.
 */
#include "core/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace WindowPlacement {

namespace {

qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

qint64 DistanceSquared(const QPoint& p, const QRect& area)
{
    // right() is the last column inside the area, so for an area of columns 0 to 1919 a point at x
    // = 2000 gives dx = 81. A point between the edges gives 0.
    const qint64 dx = p.x() < area.left() ? area.left() - p.x()
                      : p.x() > area.right() ? p.x() - area.right()
                                             : 0;
    const qint64 dy = p.y() < area.top() ? area.top() - p.y()
                      : p.y() > area.bottom() ? p.y() - area.bottom()
                                              : 0;
    return dx * dx + dy * dy;
}

// The start of a span of length size kept inside [low, low + room): when it does not fit, its
// start stays at low.
int Fit(int start, int size, int low, int room)
{
    // In an area 1920 wide at 0, a frame 800 wide at 1500 moves to 1120. A frame 2000 wide gives
    // min(1500, -80) = -80, which the outer max lifts back to 0.
    return std::max(low, std::min(start, low + room - size));
}

} // namespace

QRect AreaFor(const QRect& frame, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return {};
    const QPoint centre = frame.center();
    for (const QRect& area : areas) {
        if (area.contains(centre))
            return area;
    }
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    // Only a strictly larger overlap replaces the best one, so equal overlaps go to the area
    // listed first.
    for (const QRect& area : areas) {
        const qint64 overlap = OverlapArea(frame, area);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &area;
        }
    }
    if (best)
        return *best;
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const QRect& area : areas) {
        const qint64 d = DistanceSquared(centre, area);
        if (d < nearest) {
            nearest = d;
            best = &area;
        }
    }
    return *best;
}

QRect KeepOnScreen(const QRect& frame, const QList<QRect>& areas)
{
    const QRect area = AreaFor(frame, areas);
    if (area.isEmpty())
        return frame;
    const int x = Fit(frame.x(), frame.width(), area.x(), area.width());
    const int y = Fit(frame.y(), frame.height(), area.y(), area.height());
    return QRect(QPoint(x, y), frame.size());
}

QRect CentreOver(const QSize& frame, const QRect& owner, const QList<QRect>& areas)
{
    const QRect around = owner.isEmpty() ? (areas.isEmpty() ? QRect() : areas.first()) : owner;
    const QPoint topLeft(around.x() + (around.width() - frame.width()) / 2,
                         around.y() + (around.height() - frame.height()) / 2);
    return KeepOnScreen(QRect(topLeft, frame), areas);
}

} // namespace WindowPlacement
