#pragma once

// The main window's one-line status line on the button-face colour. What it shows, and the
// scroll and revert timers, are CStatusText's; this only draws.

#include <QtWidgets/qtwidgetsglobal.h>

#include "shell/StatusText.h"

#include <QWidget>

class CStatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit CStatusLine(QWidget* parent = nullptr);

    void SetStatus(const QString& text, bool scroll, int revertMs)
    {
        m_text.SetStatus(text, scroll, revertMs);
    }
    CStatusText& Model() { return m_text; }
    QString Text() const { return m_text.Text(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CStatusText m_text;
};
