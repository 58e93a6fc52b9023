#pragma once

// The conference transcript: a read-only rich-text view that appends message lines (read
// from the chat markup) and system lines at its end. It follows new text only while the user
// has not scrolled away from the end.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/ChatMarkup.h"

#include <QTextEdit>

class CChatView : public QTextEdit
{
    Q_OBJECT

public:
    explicit CChatView(QWidget* parent = nullptr);

    // Lines already shown keep their form when the switch changes.
    void SetTimestamp(bool bOn) { m_bTimestamp = bOn; }
    bool Timestamp() const { return m_bTimestamp; }

    void AppendMessage(const QString& nickname, const QTime& arrival, ChatColour colour,
                       const QString& markup);
    void AppendSystemLine(const QString& text, ChatColour colour);
    // Runs as they stand, then the scrolling rule.
    void AppendRuns(const ChatRuns& runs);

    bool IsFollowing() const { return m_bFollow; }
    QTextCharFormat CharFormatOf(const ChatCharFormat& format) const;
    // The colour a text is drawn in, kept readable on the transcript's background.
    QColor Resolve(ChatColour colour) const;

private:
    void OnScrolled(int value);
    void FollowEnd();

    bool m_bTimestamp = false;
    bool m_bFollow = true;
    bool m_bInserting = false;
};
