#pragma once

// The hover and pressed tracking shared by the client's owner-drawn buttons. The click
// itself, the keyboard (Space, and Enter for a dialog's default button), focus and the
// accessible name (the caption) are those of QPushButton; subclasses only draw. A button
// without a caption needs setAccessibleName() (or a tooltip) from its window. Assistive tools
// see the hover and pressed state as drawn (OwnerDrawButtonAccessible).

#include <QtWidgets/qtwidgetsglobal.h>

#include <QColor>
#include <QPushButton>
#include <QTimer>

#include <optional>

class COwnerDrawButton : public QPushButton
{
    Q_OBJECT

public:
    explicit COwnerDrawButton(QWidget* parent = nullptr);
    explicit COwnerDrawButton(const QString& strCaption, QWidget* parent = nullptr);

    bool IsHover() const { return m_bHover; }
    // Pressed as drawn: by the left mouse button over the button, or by the keyboard.
    bool IsPressed() const { return m_bPressed || isDown(); }

    // The colour the button is drawn over, which its caption must stand out from: the one set,
    // else the background of the widget it sits on (these buttons paint no background of
    // their own). A parent that paints a colour of its own, not its palette's, sets it.
    void SetBackdrop(std::optional<QColor> colour);
    QColor Backdrop() const;

    // How often a hovered button checks that the pointer is still over it (ms).
    static constexpr int kLeaveCheckMs = 100;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The whole rectangle takes clicks, as it is the whole rectangle that is drawn.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    // The focus frame, drawn by subclasses last while the keyboard has the focus.
    void DrawFocusFrame(QPainter& painter);

private:
    void StartHover(bool bLeftDown);
    void EndHover();
    void CheckLeave();
    void NotifyState(bool bHover, bool bPressed);

    std::optional<QColor> m_crBackdrop;
    bool m_bHover = false;
    bool m_bPressed = false;
    QTimer m_timerLeave; // the 100 ms leave check
};
