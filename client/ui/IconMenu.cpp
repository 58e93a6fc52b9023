/*
 * Gives a QMenu its own item drawing while QMenu keeps handling input and layout. A proxy style
 * catches the requests to measure and draw an item and sends them to MeasureItem and DrawItem;
 * initStyleOption has by then put the right picture and font in the option they receive. Make
 * loads the colours, font and row height that both use, at construction and again when the
 * application's palette or font changes.
 */
#include "ui/IconMenu.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>

namespace {

// Where a selected item's own picture is kept on its action.
constexpr char kSelectedIconProperty[] = "qvSelectedIcon";

// Hands the measuring and drawing of this menu's items to the menu; everything else (frame,
// separators, scroll arrows) stays the platform style's.
class CIconMenuStyle : public QProxyStyle
{
public:
    // The menu pointer is not owned: the menu is this style's parent and so outlives its use. With
    // no base style given, QProxyStyle falls back on the application's style.
    explicit CIconMenuStyle(const CIconMenu* menu) : m_pMenu(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                item && item->menuItemType != QStyleOptionMenuItem::Separator) {
                return m_pMenu->MeasureItem(*item);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem) {
            // Separators and empty areas carry no item to draw, so they drop through to the
            // platform style below.
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                item && item->menuItemType != QStyleOptionMenuItem::Separator &&
                item->menuItemType != QStyleOptionMenuItem::EmptyArea) {
                m_pMenu->DrawItem(*painter, *item);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    const CIconMenu* m_pMenu;
};

// Gives the text as it looks on screen, for measuring. The first step removes each ampersand not
// followed by another, which also takes the second of a pair; the second step reduces pairs still
// left in longer runs. "Cut && &Paste" becomes "Cut & Paste", and "&&&File" becomes "&&File" and
// then "&File".
QString WithoutMnemonics(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

CIconMenu::CIconMenu(QWidget* parent) : CIconMenu(QString(), parent) {}

CIconMenu::CIconMenu(const QString& strTitle, QWidget* parent) : QMenu(strTitle, parent)
{
    // The style is a child of the menu, so it lives as long as the menu does.
    auto* style = new CIconMenuStyle(this);
    style->setParent(this);
    setStyle(style);
    Make();
}

// The values come from the application, not from the menu's own palette and font, so a second call
// picks up the new desktop settings instead of those stored by the first.
void CIconMenu::Make()
{
    const QPalette colours = QApplication::palette(this);
    m_crText = colours.color(QPalette::Active, QPalette::WindowText);
    m_crBackground = colours.color(QPalette::Active, QPalette::Window);
    m_crHighlight = colours.color(QPalette::Active, QPalette::Highlight);
    m_crHighlightText = colours.color(QPalette::Active, QPalette::HighlightedText);
    m_crGreyText = colours.color(QPalette::Disabled, QPalette::WindowText);
    m_crLight = colours.color(QPalette::Active, QPalette::Light);
    m_crShadow = colours.color(QPalette::Active, QPalette::Dark);
    m_font = QApplication::font(this);
    // This raises FontChange, not ApplicationFontChange, so changeEvent does not call Make again
    // from here.
    setFont(m_font);
    m_nMenuHeight = QFontMetrics(m_font).height() + 6;
    update();
}

void CIconMenu::changeEvent(QEvent* event)
{
    QMenu::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::ApplicationFontChange) {
        Make();
    }
}

void CIconMenu::SetIconSize(int nWidth, int nHeight)
{
    m_sizeIcon = QSize(nWidth, nHeight);
    update();
}

QAction* CIconMenu::AddItem(const QString& strText, IconId normal, IconId selected)
{
    return AddItem(strText, CIconStore::Icon(normal), CIconStore::Icon(selected));
}

QAction* CIconMenu::AddItem(const QString& strText, const QIcon& normal, const QIcon& selected)
{
    QAction* action = addAction(strText);
    SetItemIcons(action, normal, selected);
    return action;
}

// The selected picture travels with the action as a dynamic property. Calling this again without
// one stores a null icon, which drops the earlier picture.
void CIconMenu::SetItemIcons(QAction* action, const QIcon& normal, const QIcon& selected)
{
    action->setIcon(normal);
    action->setProperty(kSelectedIconProperty, QVariant::fromValue(selected));
}

void CIconMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    // The base call must come first: it fills in the state that is tested below and sets an icon
    // that is then replaced. An action without the property yields a null icon and so keeps its
    // normal one.
    QMenu::initStyleOption(option, action);
    option->font = m_font;
    const bool bSelected = option->state & QStyle::State_Selected;
    const QIcon selected = action->property(kSelectedIconProperty).value<QIcon>();
    option->icon = bSelected && !selected.isNull() ? selected : action->icon();
}

// Example: "Open\tCtrl+O" with an average width of 7, a label 30 wide, a shortcut 42 wide and an
// icon of 16. The character count gives 11 * 7 + 26 = 103, the real widths 30 + 26 + 42 + 14 =
// 112, so the item is 112 wide. A menu height of 21 makes it 22 high.
QSize CIconMenu::MeasureItem(const QStyleOptionMenuItem& option) const
{
    const QFontMetrics metrics(m_font);
    const QString text = WithoutMnemonics(option.text);
    const QString label = text.section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = text.section(QLatin1Char('\t'), 1);
    int width = int(text.size()) * metrics.averageCharWidth() + m_sizeIcon.width() + 10;
    // A font wider than its average must not cut the text off.
    int needed = metrics.horizontalAdvance(label) + m_sizeIcon.width() + 10;
    if (!shortcut.isEmpty()) {
        needed += metrics.horizontalAdvance(shortcut) + 2 * metrics.averageCharWidth();
    }
    // Room for the arrow that DrawItem puts at the right edge.
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu) {
        needed += m_nMenuHeight / 2;
    }
    width = qMax(width, needed);
    return QSize(width, qMax(m_nMenuHeight + 1, m_sizeIcon.height()));
}

// Disabled wins over selected for the text, but not for the fill: a disabled item under the
// selection is grey on the highlight.
TextLook CIconMenu::ItemLook(bool bSelected, bool bEnabled) const
{
    const QColor fill = bSelected ? m_crHighlight : m_crBackground;
    const QColor text = !bEnabled ? m_crGreyText : bSelected ? m_crHighlightText : m_crText;
    return {ReadableColour::On(text, fill), fill};
}

void CIconMenu::DrawItem(QPainter& painter, const QStyleOptionMenuItem& option) const
{
    const QRect r = option.rect;
    const bool bSelected = option.state & QStyle::State_Selected;
    const bool bEnabled = option.state & QStyle::State_Enabled;

    const TextLook look = ItemLook(bSelected, bEnabled);

    painter.save();
    if (bSelected) {
        painter.fillRect(r, look.background);
        // Raised frame: light on the top and left, shadow on the bottom and right.
        painter.setPen(m_crLight);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn after the light lines, so the two corners they share, top right and bottom left,
        // end up in the shadow colour.
        painter.setPen(m_crShadow);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    } else {
        painter.fillRect(r, look.background);
    }

    // MeasureItem makes a row at least as high as the icon, so the offset is not negative in a row
    // of that size: 3 for a row of 22 and an icon of 16.
    const QRect iconRect(r.left(), r.top() + (r.height() - m_sizeIcon.height()) / 2,
                         m_sizeIcon.width(), m_sizeIcon.height());
    const bool bChecked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    if (!option.icon.isNull()) {
        option.icon.paint(&painter, iconRect, Qt::AlignCenter,
                          bEnabled ? QIcon::Normal : QIcon::Disabled);
        if (bChecked) {
            // A checked item with an icon: the icon is framed as if pushed in.
            painter.setPen(m_crShadow);
            painter.drawRect(iconRect.adjusted(0, 0, -1, -1));
        }
    } else if (bChecked) {
        // A checked item without an icon: a tick in the icon's place.
        const QRectF box = QRectF(iconRect).adjusted(3, 3, -3, -3);
        QPainterPath tick;
        // For an icon space of 16 by 16 the box runs from 3 to 13, and the tick goes from (3, 8)
        // down to (7, 13) and up to (13, 3).
        tick.moveTo(box.left(), box.center().y());
        tick.lineTo(box.left() + box.width() * 0.4, box.bottom());
        tick.lineTo(box.right(), box.top());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(look.text, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    const QColor colour = look.text;
    painter.setPen(colour);
    painter.setFont(m_font);
    // The text starts 4 after the icon space whether or not there is an icon, so labels line up.
    // These two margins of 4 come out of the 10 that MeasureItem adds.
    const QRect textRect = r.adjusted(m_sizeIcon.width() + 4, 0, -4, 0);
    const QString label = option.text.section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = option.text.section(QLatin1Char('\t'), 1);
    // The label still has its ampersands here, and the mnemonic flag turns them into underlines;
    // MeasureItem strips them instead.
    painter.drawText(textRect,
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     label);
    if (!shortcut.isEmpty()) {
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         shortcut);
    }
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu) {
        // Copying to the base type keeps the state and palette and allows changes, as the menu's
        // option is const. The arrow ends one pixel before the right edge, clear of the raised
        // frame: in a row 22 high it is 11 by 11.
        QStyleOption arrow = option;
        const int side = r.height() / 2;
        arrow.rect = QRect(r.right() - side, r.top() + (r.height() - side) / 2, side, side);
        arrow.palette.setColor(QPalette::ButtonText, colour);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &painter,
                                             nullptr);
    }
    painter.restore();
}
