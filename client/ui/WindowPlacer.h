#pragma once

// The placement rule of WindowPlacement applied to real windows: the screens' usable areas,
// and frames as they are, or as they will be once the window manager has framed the window.

#include <QtWidgets/qtwidgetsglobal.h>

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace WindowPlacer {

// The available geometry of every screen, the primary screen first.
QList<QRect> AvailableAreas();

// The window's frame margins; while its frame is not known yet (before the window manager
// framed it), those of another framed window of the program, else none.
QMargins FrameMargins(const QWidget* window);

// The window's frame rectangle at its current position: its own when known, else its
// geometry grown by the expected margins.
QRect FrameRect(const QWidget* window);

// The frame rectangle of window centred over owner (whose frame is known when it is on
// screen) and kept on screen. Without a visible owner: centred on the first screen.
QRect CentredOver(const QWidget* window, const QWidget* owner);

// The frame rectangle of window with its frame's top-left corner at frameTopLeft, kept on
// screen.
QRect KeptOnScreen(const QWidget* window, const QPoint& frameTopLeft);

// Moves the window so that its frame's top-left corner is at frameTopLeft.
void MoveFrame(QWidget* window, const QPoint& frameTopLeft);

} // namespace WindowPlacer
