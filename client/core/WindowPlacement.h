#pragma once

// Where a window goes, without a screen: every rectangle is a window's frame (title bar and
// borders included) in global coordinates, and the areas are the screens' usable parts
// (without panels). A window is always kept whole on one screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace WindowPlacement {

// The area the frame belongs to: the one holding its centre, else the one it overlaps most,
// else the nearest one. An empty rectangle when there is no area.
QRect AreaFor(const QRect& frame, const QList<QRect>& areas);

// The frame moved (never resized) so that it lies fully inside its area; a frame larger than
// the area keeps its top-left corner, and so its title bar, on screen.
QRect KeepOnScreen(const QRect& frame, const QList<QRect>& areas);

// A frame of the given size centred over the owner's frame, then kept on screen. Without an
// owner (an empty rectangle) it is centred on the first area.
QRect CentreOver(const QSize& frame, const QRect& owner, const QList<QRect>& areas);

} // namespace WindowPlacement
