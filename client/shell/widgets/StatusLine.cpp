/*
 * Paints the text held by a CStatusText, lending it this widget's font and width to measure with
 * and repainting whenever it signals a change.
 */
#include "shell/widgets/StatusLine.h"

#include <QPainter>

CStatusLine::CStatusLine(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setAccessibleName(tr("Status"));
    m_text.SetMeasure([this](const QString& text) { return fontMetrics().horizontalAdvance(text); },
                      [this] { return width(); });
    connect(&m_text, &CStatusText::changed, this, [this] {
        setAccessibleDescription(m_text.Text());
        update();
    });
}

void CStatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The text starts 2 pixels in; a scroll offset of 10 moves its left edge to -8.
    const QRect area = rect().adjusted(2 - m_text.ScrollOffset(), 0, 0, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text.Text());
}
