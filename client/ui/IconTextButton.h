#pragma once

// An icon-and-text button: the icon at its set size beside a single-line caption in the
// caption's own font and colour. Hovered, the caption turns red and the mouse-over icon is
// shown; hovered and pressed, the button is filled with the button-shadow colour.

#include "ui/IconStore.h"
#include "ui/OwnerDrawButton.h"
#include "ui/ReadableColour.h"

#include <QColor>
#include <QFont>
#include <QIcon>

class CIconTextButton : public COwnerDrawButton
{
    Q_OBJECT

public:
    enum Layout
    {
        LayoutCentred = 0,   // icon and caption centred together (any value but 1 and 2)
        LayoutIconLeft = 1,  // icon at the left edge, the caption after it
        LayoutIconRight = 2, // caption right-aligned, the icon at the right
    };

    explicit CIconTextButton(QWidget* parent = nullptr);
    explicit CIconTextButton(const QString& strCaption, QWidget* parent = nullptr);

    void SetIcons(const QIcon& normal, const QIcon& over, int nWidth, int nHeight);
    void SetIcons(IconId normal, IconId over, int nWidth, int nHeight);
    void SetCaptionColour(const QColor& colour);
    void SetCaptionFont(const QFont& font);
    void SetLayoutMode(int nMode);

    int LayoutMode() const { return m_nLayout; }
    QColor CaptionColour() const { return m_crCaption; }

    // What the caption is drawn in: red while hovered, else the caption colour, the palette's
    // grey when disabled; each kept readable on what it is drawn on (the backdrop, or the
    // shadow fill while pressed).
    static TextLook CaptionLookFor(const QPalette& palette, const QColor& backdrop,
                                   const QColor& caption, bool bHover, bool bPressed,
                                   bool bEnabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr QRgb kHoverCaption = qRgb(255, 0, 0);
    static constexpr int kGap = 4; // between icon and caption

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_iconNormal;
    QIcon m_iconOver;
    QSize m_sizeIcon{16, 16};
    QColor m_crCaption;
    QFont m_fontCaption;
    int m_nLayout = LayoutCentred;
};
