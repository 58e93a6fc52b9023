/*
 * Draws a button made of an icon and a caption, and works out the sizes that go with the drawing.
 * Place holds the layout rules: paintEvent draws by it and CaptionFits measures by it, while
 * sizeHint and WidthToFit do their own sums with the same constants and have to stay in step with
 * it. The colours come from CaptionLookFor, which is static and needs no button. Changing the
 * icons or the layout flag asks for both a new layout pass and a repaint.
 */
#include "ui/IconButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <QStyle>

void CIconButton::SetIcons(const QIcon& normal, const QIcon& over, const QIcon& third)
{
    m_iconNormal = normal;
    m_iconOver = over;
    m_iconThird = third;
    updateGeometry();
    update();
}

// IconId::None becomes a null icon here, so a button given no mouse-over picture keeps its normal
// one while hovered.
void CIconButton::SetIcons(IconId normal, IconId over, IconId third)
{
    SetIcons(CIconStore::Icon(normal), CIconStore::Icon(over), CIconStore::Icon(third));
}

void CIconButton::SetIconLeft(bool bIconLeft)
{
    m_bIconLeft = bIconLeft;
    // sizeHint depends on this flag, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

// The icon is square, at the style's small size but no higher than the area: with a style size of
// 16 and a button 20 high, the area is 14 high and the icon 14 by 14. A button less than 6 high
// gives a negative area height, which the lower bound turns into an empty icon.
QSize CIconButton::IconSize(const QRect& area) const
{
    const int platform = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int side = qMax(0, qMin(platform, area.height()));
    return QSize(side, side);
}

// Disabled is tested first, so it wins over hover. Being pressed changes only the background the
// colour is matched against, not which colour is chosen.
TextLook CIconButton::CaptionLookFor(const QPalette& palette, const QColor& backdrop, bool bHover,
                                     bool bPressed, bool bEnabled)
{
    const QColor background = bPressed ? palette.color(QPalette::Dark) : backdrop;
    if (!bEnabled)
        return {
            ReadableColour::On(palette.color(QPalette::Disabled, QPalette::WindowText), background),
            background};
    if (bHover)
        return {ReadableColour::On(QColor(kHoverCaption), background), background};
    return {ReadableColour::OrText(QColor(kCaption), background,
                                   palette.color(QPalette::Active, QPalette::WindowText)),
            background};
}

// With an icon of 16, a caption 40 wide and a font 15 high, the centred layout asks for 16 + 4 +
// 40 + 10 = 70 by 22, the icon-left one for 18 + 40 + 10 = 68. Room for the icon is kept even when
// none is set.
QSize CIconButton::sizeHint() const
{
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QFontMetrics metrics(font());
    const int captionWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    int width =
        m_bIconLeft ? kCaptionLeft + captionWidth : icon + (captionWidth ? 4 + captionWidth : 0);
    int height = qMax(icon, metrics.height());
    return QSize(width + 2 * kInset + 4, height + 2 * kInset);
}

CIconButton::Placement CIconButton::Place(const QIcon& icon) const
{
    const QRect area = rect().adjusted(kInset, kInset, -kInset, -kInset);
    const QSize iconSize = IconSize(area);
    const QString caption = text();
    const QFontMetrics metrics(font());
    const int captionWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);

    // Where icon and caption go. Icon-left: icon at the left edge, caption 18 pixels further
    // right. Otherwise both centred: the caption below the icon when there is room for both,
    // else beside it.
    QRect iconRect(QPoint(0, 0), iconSize);
    QRect captionRect;
    Qt::Alignment captionAlign = Qt::AlignHCenter;
    if (m_bIconLeft) {
        captionAlign = Qt::AlignLeft;
        iconRect.moveTopLeft(
            QPoint(area.left(), area.top() + (area.height() - iconSize.height()) / 2));
        captionRect = QRect(area.left() + kCaptionLeft, area.top(), area.width() - kCaptionLeft,
                            area.height());
    } else if (caption.isEmpty() || icon.isNull()) {
        iconRect.moveCenter(area.center());
        captionRect = area;
    } else if (area.height() >= iconSize.height() + metrics.height()) {
        // For a button 48 high, an icon of 16 and a font 15 high: the area is 42 high, so the icon
        // starts at 3 + (42 - 31) / 2 = 8 and the caption at 24.
        const int top = area.top() + (area.height() - iconSize.height() - metrics.height()) / 2;
        iconRect.moveTopLeft(QPoint(area.left() + (area.width() - iconSize.width()) / 2, top));
        captionRect = QRect(area.left(), iconRect.bottom() + 1, area.width(), metrics.height());
    } else {
        const int groupWidth = iconSize.width() + 4 + captionWidth;
        // A group too wide for the area starts at its left edge, so the icon stays whole and the
        // caption is what gets shortened.
        const int left = area.left() + qMax(0, (area.width() - groupWidth) / 2);
        captionAlign = Qt::AlignLeft;
        iconRect.moveTopLeft(QPoint(left, area.top() + (area.height() - iconSize.height()) / 2));
        // QRect::right() is the last column inside the icon, so + 5 leaves a gap of 4; the width
        // then ends the caption exactly at the area's right edge.
        captionRect = QRect(iconRect.right() + 5, area.top(), area.right() - iconRect.right() - 4,
                            area.height());
    }
    return {iconRect, captionRect, captionAlign};
}

bool CIconButton::CaptionFits() const
{
    const QString caption = text();
    if (caption.isEmpty())
        return true;
    // The same test the painting makes when it shortens the caption.
    const QFontMetrics metrics(font());
    return metrics.elidedText(caption, Qt::ElideRight, Place(m_iconNormal).caption.width(),
                              Qt::TextShowMnemonic) == caption;
}

int CIconButton::WidthToFit(int height) const
{
    const QFontMetrics metrics(font());
    // Glyph widths are fractional: rounded up, the caption is never shortened.
    const int caption =
        text().isEmpty() ? 0 : qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
    const int area = height - 2 * kInset;
    const int icon = qMax(0, qMin(style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this),
                                  area));
    int width = caption; // alone, or under the icon
    // This is the reverse of Place's test for stacking the two; if they differ, the width found
    // here no longer suits the layout drawn.
    if (m_bIconLeft)
        width += kCaptionLeft;
    else if (caption && !m_iconNormal.isNull() && area < icon + metrics.height())
        width += icon + 4; // beside the icon
    return width + 2 * kInset;
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool bHover = IsHover();
    const bool bPressed = IsPressed();
    const TextLook look = CaptionLookFor(palette(), Backdrop(), bHover, bPressed, isEnabled());

    if (bHover || bPressed) {
        // drawRect with a thin pen reaches one pixel beyond the given width and height, so the
        // rectangle is made smaller to keep the frame inside the button.
        const QRect frame = rect().adjusted(0, 0, -1, -1);
        if (bPressed) {
            painter.fillRect(rect(), look.background);
        }
        painter.setPen(QColor(kHoverFrame));
        painter.drawRect(frame);
    }

    const QIcon& icon = bHover && !m_iconOver.isNull() ? m_iconOver : m_iconNormal;
    const QString caption = text();
    const QFontMetrics metrics(font());
    // The layout is worked out for the icon about to be drawn, since a null icon leaves the whole
    // area to the caption.
    const Placement place = Place(icon);
    const QRect& iconRect = place.icon;
    const QRect& captionRect = place.caption;
    const Qt::Alignment captionAlign = place.align;

    if (!icon.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        if (bPressed) {
            // Pressed: the greyed icon first, then the icon again over it, a pixel up and left,
            // so the greyed copy shows as its shadow.
            icon.paint(&painter, iconRect.translated(1, 1), Qt::AlignCenter, QIcon::Disabled);
        }
        icon.paint(&painter, iconRect, Qt::AlignCenter, mode);
    }

    if (!caption.isEmpty()) {
        painter.setPen(look.text);
        painter.drawText(
            captionRect,
            int(captionAlign | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic),
            metrics.elidedText(caption, Qt::ElideRight, captionRect.width(), Qt::TextShowMnemonic));
    }
    DrawFocusFrame(painter);
}
