#pragma once

// The conference's input box: a multi-line rich-text box. Enter asks the window to send
// unless the Ctrl-Enter flag is set (then it starts a new line); Ctrl+Enter always asks. The
// Up and Down keys do nothing. A left click reports the format at the caret, so the format
// bar can show it.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/ChatMarkup.h"

#include <QTextEdit>

class CChatInputEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit CChatInputEdit(QWidget* parent = nullptr);

    void SetCtrlEnter(bool bOn) { m_bCtrlEnter = bOn; }
    bool CtrlEnter() const { return m_bCtrlEnter; }

    // The text with its formats, block by block, the blocks joined by "\r\n".
    ChatRuns Runs() const;

Q_SIGNALS:
    void sendRequested();
    void caretFormat(bool bBold, bool bItalic, bool bUnderline, const QString& face);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ChatCharFormat FormatOf(const QTextCharFormat& format) const;

    bool m_bCtrlEnter = false;
};
