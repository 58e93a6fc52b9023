/*
 * Mouse events feed two flags, hover and pressed, which subclasses read while painting. Enter,
 * move and press lead to StartHover, which starts the leave timer; leaving, a move outside, the
 * timer's check, hiding and disabling lead to EndHover, which stops it, so the timer runs only
 * during a hover. The handlers also pass their events to QPushButton, which keeps its own down
 * state.
 */
#include "ui/OwnerDrawButton.h"

#include <QAccessible>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

COwnerDrawButton::COwnerDrawButton(QWidget* parent) : COwnerDrawButton(QString(), parent) {}

COwnerDrawButton::COwnerDrawButton(const QString& strCaption, QWidget* parent)
    : QPushButton(strCaption, parent)
{
    // Without tracking, moves arrive only while a mouse button is held, and a button enabled again
    // under the pointer would not light up on the next move.
    setMouseTracking(true);
    m_timerLeave.setInterval(kLeaveCheckMs);
    connect(&m_timerLeave, &QTimer::timeout, this, &COwnerDrawButton::CheckLeave);
}

void COwnerDrawButton::SetBackdrop(std::optional<QColor> colour)
{
    m_crBackdrop = colour;
    update();
}

QColor COwnerDrawButton::Backdrop() const
{
    if (m_crBackdrop)
        return *m_crBackdrop;
    const QWidget* under = parentWidget() ? parentWidget() : this;
    return under->palette().color(under->backgroundRole());
}

void COwnerDrawButton::StartHover(bool bLeftDown)
{
    // Further moves inside the button stop here, so one hover starts the timer and sends its
    // notice once.
    if (m_bHover || !isEnabled()) {
        return;
    }
    m_bHover = true;
    m_bPressed = bLeftDown;
    update();
    m_timerLeave.start();
    NotifyState(true, bLeftDown);
}

void COwnerDrawButton::EndHover()
{
    m_timerLeave.stop();
    // With neither flag set, a press made by the keyboard alone is left as it is, since
    // setDown(false) below is not reached.
    if (!m_bHover && !m_bPressed) {
        return;
    }
    m_bHover = false;
    m_bPressed = false;
    // IsPressed() also reads isDown(), so clearing m_bPressed alone could leave the button drawn
    // as pressed.
    setDown(false);
    update();
    NotifyState(true, true);
}

void COwnerDrawButton::NotifyState(bool bHover, bool bPressed)
{
    // What an assistive tool reads as hovered and pressed is what is drawn.
    if (!QAccessible::isActive())
        return;
    // The flags in this event name the states that changed, not their new values; a tool reads
    // those from the button's accessible interface.
    QAccessible::State changed;
    changed.hotTracked = bHover;
    changed.pressed = bPressed;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void COwnerDrawButton::CheckLeave()
{
    // Catches a pointer that left without a move or leave event reaching the button
    // (a fast move, a window opened over it).
    if (!isVisible() || !rect().contains(mapFromGlobal(QCursor::pos()))) {
        EndHover();
    }
}

void COwnerDrawButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    StartHover(event->buttons() & Qt::LeftButton);
}

void COwnerDrawButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    EndHover();
}

void COwnerDrawButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (rect().contains(event->position().toPoint())) {
        StartHover(event->buttons() & Qt::LeftButton);
    } else {
        EndHover();
    }
}

void COwnerDrawButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    // The base call above emits pressed(), whose handler may have disabled the button; checking
    // afterwards keeps a disabled button from being marked pressed again.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        if (!m_bHover) {
            StartHover(true);
        }
        m_bPressed = true;
        update();
        NotifyState(false, true);
    }
}

void COwnerDrawButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = false;
        update();
        NotifyState(false, true);
    }
    // The base class emits clicked() and may delete or hide this button; touch nothing after.
    QPushButton::mouseReleaseEvent(event);
}

void COwnerDrawButton::hideEvent(QHideEvent* event)
{
    EndHover();
    QPushButton::hideEvent(event);
}

void COwnerDrawButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        EndHover();
    }
    QPushButton::changeEvent(event);
}

void COwnerDrawButton::DrawFocusFrame(QPainter& painter)
{
    if (!hasFocus()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
