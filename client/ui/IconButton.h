#pragma once

// A two-state icon button: the normal icon, or the mouse-over icon while hovered, with its
// caption. Hovered, it is framed in yellow and its caption turns red; pressed, the frame is
// filled with the button-shadow colour.

#include "ui/IconStore.h"
#include "ui/OwnerDrawButton.h"
#include "ui/ReadableColour.h"

#include <QIcon>

class CIconButton : public COwnerDrawButton
{
    Q_OBJECT

public:
    using COwnerDrawButton::COwnerDrawButton;

    // The third picture is accepted for the callers' sake and never drawn.
    void SetIcons(const QIcon& normal, const QIcon& over, const QIcon& third = QIcon());
    void SetIcons(IconId normal, IconId over, IconId third = IconId::None);
    // Icon at the left edge and the caption after it, instead of both centred.
    void SetIconLeft(bool bIconLeft);

    bool IsIconLeft() const { return m_bIconLeft; }
    const QIcon& NormalIcon() const { return m_iconNormal; }
    const QIcon& OverIcon() const { return m_iconOver; }

    // What the caption is drawn in: red while hovered, black otherwise (the theme's text
    // colour where black does not show), the palette's grey when disabled; each kept
    // readable on what it is drawn on (the backdrop, or the shadow fill while pressed).
    static TextLook CaptionLookFor(const QPalette& palette, const QColor& backdrop, bool bHover,
                                   bool bPressed, bool bEnabled);
    // The whole caption shows at the button's present size (a longer one is cut off with "...").
    bool CaptionFits() const;
    // The narrowest width at which the whole caption shows at the given height.
    int WidthToFit(int height) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr QRgb kHoverFrame = qRgb(255, 255, 0);
    static constexpr QRgb kHoverCaption = qRgb(255, 0, 0);
    static constexpr QRgb kCaption = qRgb(0, 0, 0);
    static constexpr int kInset = 3;        // the drawing area inside the frame
    static constexpr int kCaptionLeft = 18; // caption offset in the icon-left layout

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the icon and the caption go inside the button.
    struct Placement
    {
        QRect icon;
        QRect caption;
        Qt::Alignment align;
    };
    Placement Place(const QIcon& icon) const;
    QSize IconSize(const QRect& area) const;

    QIcon m_iconNormal;
    QIcon m_iconOver;
    QIcon m_iconThird;
    bool m_bIconLeft = false;
};
