/*
 * Turns key presses into send requests or line breaks, and the edited document into runs of text
 * with one format each. Sending is only a signal: the box neither reads nor clears its text then,
 * so the receiver calls Runs() itself. The caret report and the runs share one format conversion,
 * so both describe a character alike.
 */
#include "conference/widgets/ChatInputEdit.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <cmath>

CChatInputEdit::CChatInputEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(true);
}

void CChatInputEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the flag off, Enter sends with or without Ctrl; with it on, only Ctrl+Enter passes
        // this test.
        if ((event->modifiers() & Qt::ControlModifier) || !m_bCtrlEnter) {
            emit sendRequested();
            event->accept();
            return;
        }
        // Ctrl-Enter sends, so Enter is a line break inside the message.
        textCursor().insertBlock();
        event->accept();
        return;
    default:
        QTextEdit::keyPressEvent(event);
    }
}

void CChatInputEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes the click first, so the cursor read below is the final one.
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const ChatCharFormat f = FormatOf(textCursor().charFormat());
    emit caretFormat(f.m_bBold, f.m_bItalic, f.m_bUnderline, f.m_strFace);
}

ChatCharFormat CChatInputEdit::FormatOf(const QTextCharFormat& format) const
{
    ChatCharFormat f;
    const QStringList families = format.fontFamilies().toStringList();
    f.m_strFace = families.isEmpty() ? document()->defaultFont().family() : families.first();
    // Text without a size of its own reports 0 and takes the document's default size, just as the
    // face does above.
    const double points =
        format.fontPointSize() > 0 ? format.fontPointSize() : document()->defaultFont().pointSizeF();
    f.m_nTwips = int(std::lround(points * ChatCharFormat::kTwipsPerStep));
    f.m_bBold = format.fontWeight() >= QFont::Bold;
    f.m_bItalic = format.fontItalic();
    f.m_bUnderline = format.fontUnderline();
    return f;
}

ChatRuns CChatInputEdit::Runs() const
{
    ChatRuns runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The break goes before every block but the first, so two blocks "a" and "b" give "a",
        // "\r\n", "b" with none at the end, and an empty block still counts as a line.
        if (block != document()->begin())
            runs.append({QStringLiteral("\r\n"), FormatOf(block.charFormat())});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            // A line break within a block (Shift+Enter) travels as one too.
            text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
            runs.append({text, FormatOf(fragment.charFormat())});
        }
    }
    return runs;
}
