/*
 * Holds the status line's text and drives it with two timers: one moves the scroll offset, the
 * other puts the remembered text back by calling SetStatus again. Each change ends in changed(),
 * the cue to redraw.
 */
#include "shell/StatusText.h"

CStatusText::CStatusText(QObject* parent) : QObject(parent)
{
    m_timerScroll.setInterval(kScrollIntervalMs);
    m_timerRevert.setSingleShot(true);
    connect(&m_timerScroll, &QTimer::timeout, this, &CStatusText::OnScrollTimer);
    connect(&m_timerRevert, &QTimer::timeout, this, &CStatusText::OnRevertTimer);
}

void CStatusText::SetMeasure(std::function<int(const QString&)> textWidth,
                             std::function<int()> lineWidth)
{
    m_fnTextWidth = std::move(textWidth);
    m_fnLineWidth = std::move(lineWidth);
}

void CStatusText::SetStatus(const QString& text, bool scroll, int revertMs)
{
    // A temporary text already showing keeps the text remembered before it.
    const bool temporaryShowing = m_timerRevert.isActive();
    // A lasting text (revertMs 0) thus also cancels a pending return, and the remembered text is
    // not used.
    m_timerRevert.stop();
    if (revertMs != 0) {
        if (!temporaryShowing) {
            m_strRemembered = m_strText;
            m_bRememberedScroll = m_bScroll;
        }
        m_timerRevert.start(revertMs);
    }
    m_strText = text;
    m_bScroll = scroll;
    if (scroll) {
        // A running scroll keeps its timer and offset, so a new scrolling text continues from the
        // current position.
        if (!m_timerScroll.isActive())
            m_timerScroll.start();
    } else {
        m_nOffset = 0;
        m_timerScroll.stop();
    }
    emit changed();
}

void CStatusText::OnScrollTimer()
{
    m_nOffset += kScrollStep;
    // With a text of 100 and a line of 200 pixels, offset 105 becomes -200, and 40 ticks later the
    // text is back at 0.
    const int textWidth = m_fnTextWidth ? m_fnTextWidth(m_strText) : 0;
    const int lineWidth = m_fnLineWidth ? m_fnLineWidth() : 0;
    // Once the whole text has left on the left it comes back in from the right edge.
    if (m_nOffset > textWidth)
        m_nOffset = -lineWidth;
    emit changed();
}

void CStatusText::OnRevertTimer()
{
    m_timerRevert.stop();
    SetStatus(m_strRemembered, m_bRememberedScroll, 0);
}
