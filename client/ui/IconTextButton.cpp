/*
 * The setters store icons, caption colour, font and layout and ask for a repaint; paintEvent then
 * draws from those fields and from the hover and pressed state the base class tracks.
 * CaptionLookFor works out the text and fill colours from its arguments alone, so it needs no
 * widget. sizeHint and paintEvent measure with the same caption font, and their margins have to
 * stay in step, or the caption is cut short at the button's preferred size.
 */
#include "ui/IconTextButton.h"

#include <QPainter>

CIconTextButton::CIconTextButton(QWidget* parent) : CIconTextButton(QString(), parent) {}

CIconTextButton::CIconTextButton(const QString& strCaption, QWidget* parent)
    : COwnerDrawButton(strCaption, parent), m_crCaption(palette().color(QPalette::ButtonText)),
      m_fontCaption(font())
{
}

void CIconTextButton::SetIcons(const QIcon& normal, const QIcon& over, int nWidth, int nHeight)
{
    m_iconNormal = normal;
    m_iconOver = over;
    m_sizeIcon = QSize(nWidth, nHeight);
    updateGeometry();
    update();
}

void CIconTextButton::SetIcons(IconId normal, IconId over, int nWidth, int nHeight)
{
    SetIcons(CIconStore::Icon(normal), CIconStore::Icon(over), nWidth, nHeight);
}

void CIconTextButton::SetCaptionColour(const QColor& colour)
{
    m_crCaption = colour;
    update();
}

void CIconTextButton::SetCaptionFont(const QFont& font)
{
    m_fontCaption = font;
    updateGeometry();
    update();
}

void CIconTextButton::SetLayoutMode(int nMode)
{
    m_nLayout = nMode;
    // The layout only moves the parts inside the button, so the size hint stays valid and a
    // repaint is enough.
    update();
}

TextLook CIconTextButton::CaptionLookFor(const QPalette& palette, const QColor& backdrop,
                                         const QColor& caption, bool bHover, bool bPressed,
                                         bool bEnabled)
{
    // While pressed, the caption lies on the fill and not on the backdrop, so its contrast is
    // measured against the fill.
    const QColor background = bPressed ? palette.color(QPalette::Dark) : backdrop;
    QColor text = bHover ? QColor(kHoverCaption) : caption;
    // Tested last, so the grey wins over the hover red.
    if (!bEnabled)
        text = palette.color(QPalette::Disabled, QPalette::ButtonText);
    return {ReadableColour::On(text, background), background};
}

QSize CIconTextButton::sizeHint() const
{
    const QFontMetrics metrics(m_fontCaption);
    const int captionWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + kGap;
    // The 8 covers the 2-pixel inset on both sides and the spare caption pixel in paintEvent: a
    // 16-wide icon and a 40-wide caption give 16 + 44 + 8 = 68, where painting needs 4 + 16 + 4 +
    // 41 = 65.
    return QSize(m_sizeIcon.width() + captionWidth + 8,
                 qMax(m_sizeIcon.height(), metrics.height()) + 6);
}

void CIconTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool bHover = IsHover();
    const bool bPressed = IsPressed();
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so the frame is shrunk to stay inside the button.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const TextLook look =
        CaptionLookFor(palette(), Backdrop(), m_crCaption, bHover, bPressed, isEnabled());
    if (bPressed) {
        painter.fillRect(rect(), look.background);
        painter.setPen(look.background);
        painter.drawRect(frame);
    } else if (bHover) {
        painter.setPen(palette().color(QPalette::Window));
        painter.drawRect(frame);
    }

    const QRect area = rect().adjusted(2, 0, -2, 0);
    const QFontMetrics metrics(m_fontCaption);
    const QString caption = text();
    const QIcon& icon = bHover && !m_iconOver.isNull() ? m_iconOver : m_iconNormal;
    const int iconWidth = icon.isNull() ? 0 : m_sizeIcon.width();
    const int gap = icon.isNull() || caption.isEmpty() ? 0 : kGap;
    const int available = qMax(0, area.width() - iconWidth - gap);
    const int captionWidth =
        qMin(caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 1, available);

    int iconLeft = area.left();
    int captionLeft = area.left() + iconWidth + gap;
    // In a button 100 wide the area runs from 2 to 97. With a 16-wide icon and a captionWidth of
    // 40, this case puts the icon at 82 and the caption at 38; the centred case below puts them at
    // 20 and 40.
    if (m_nLayout == LayoutIconRight) {
        iconLeft = area.right() + 1 - iconWidth;
        captionLeft = iconLeft - gap - captionWidth;
    } else if (m_nLayout != LayoutIconLeft) {
        iconLeft = area.left() + qMax(0, (area.width() - iconWidth - gap - captionWidth) / 2);
        captionLeft = iconLeft + iconWidth + gap;
    }

    if (!icon.isNull()) {
        const QRect iconRect(iconLeft, area.top() + (area.height() - m_sizeIcon.height()) / 2,
                             m_sizeIcon.width(), m_sizeIcon.height());
        icon.paint(&painter, iconRect, Qt::AlignCenter,
                   isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    if (!caption.isEmpty()) {
        painter.setPen(look.text);
        painter.setFont(m_fontCaption);
        const QRect captionRect(captionLeft, area.top(), captionWidth, area.height());
        painter.drawText(
            captionRect,
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
            metrics.elidedText(caption, Qt::ElideRight, available, Qt::TextShowMnemonic));
    }
    DrawFocusFrame(painter);
}
