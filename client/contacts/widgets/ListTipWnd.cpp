/*
 * Draws a one-line tip in its own top-level window. ShowAt measures the text, places the window
 * near the pointer and stores the text, which paintEvent then draws.
 */
#include "contacts/widgets/ListTipWnd.h"

#include "contacts/ContactListLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

using namespace ContactListLayout;

CListTipWnd::CListTipWnd(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_font = QFont(DefaultFontFamily());
    m_font.setPointSize(10);
}

void CListTipWnd::ShowAt(const QString& text, const QPoint& globalPointer, int cursorHeight)
{
    m_strText = text;
    const QFontMetrics metrics(m_font);
    // Measured with m_font, the font paintEvent draws with; another font here would give a window
    // that does not match its text.
    const QSize size = TooltipSize(QSize(metrics.horizontalAdvance(text), metrics.height()));
    const QScreen* screen = QGuiApplication::screenAt(globalPointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), QSize(1 << 16, 1 << 16));
    setGeometry(QRect(TooltipPosition(globalPointer, size, area, cursorHeight), size));
    show();
    // When the tip is already up with the same geometry, show() repaints nothing, so the new text
    // needs this update.
    update();
}

void CListTipWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    // A one-pixel outline reaches one pixel past the rectangle's size: for a width of 100 it is
    // drawn with 99 and covers columns 0 to 99.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
}
