#pragma once

// What the status line shows: a text that may scroll, and a temporary text that gives way to
// the one before it after a delay. Two temporary texts in a row return to the text shown
// before the first. The widget draws Text() at ScrollOffset().

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CStatusText : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScrollIntervalMs = 50; // timer 1046
    static constexpr int kScrollStep = 5;        // pixels per tick

    explicit CStatusText(QObject* parent = nullptr);

    // text; whether it scrolls; after how many ms the previous text returns (0: it stays).
    void SetStatus(const QString& text, bool scroll, int revertMs);

    // How wide the text and the line are, in pixels; the widget measures.
    void SetMeasure(std::function<int(const QString&)> textWidth, std::function<int()> lineWidth);

    QString Text() const { return m_strText; }
    bool IsScrolling() const { return m_timerScroll.isActive(); }
    bool IsReverting() const { return m_timerRevert.isActive(); }
    int ScrollOffset() const { return m_nOffset; } // pixels the text has moved to the left

public Q_SLOTS:
    void OnScrollTimer(); // timer 1046
    void OnRevertTimer(); // timer 1062

Q_SIGNALS:
    void changed();

private:
    QString m_strText;
    bool m_bScroll = false;
    QString m_strRemembered;
    bool m_bRememberedScroll = false;
    int m_nOffset = 0;
    std::function<int(const QString&)> m_fnTextWidth;
    std::function<int()> m_fnLineWidth;
    QTimer m_timerScroll; // 1046
    QTimer m_timerRevert; // 1062
};
