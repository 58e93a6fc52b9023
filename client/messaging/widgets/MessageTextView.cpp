/*
 * Shows a message as plain text in one font and keeps the ranges of the links found in it.
 * SetMessage() replaces the text and then calls MarkLinks(), which fills the list that double
 * clicks and palette changes work from. The ranges are character positions in toPlainText() and
 * hold only while the text stays the same, which is why typed characters are stopped here.
 * LineCountAt() stands apart and only measures.
 */
#include "messaging/widgets/MessageTextView.h"

#include "core/BrowserLauncher.h"
#include "ui/ReadableColour.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

CMessageTextView::CMessageTextView(IBrowserLauncher& browser, QWidget* parent)
    : QTextEdit(parent), m_browser(browser)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
}

void CMessageTextView::SetMessage(const QString& text, const QFont& font)
{
    document()->setDefaultFont(font);
    setCurrentFont(font);
    setPlainText(text);
    // The font goes over the whole text before the links are marked, as MarkLinks() only adds
    // colour and underline to the format that is there.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    all.mergeCharFormat(format);
    MarkLinks();
}

QColor CMessageTextView::LinkColour() const
{
    return ReadableColour::On(QColor(Qt::blue), palette().color(QPalette::Base));
}

void CMessageTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_listLinks.isEmpty())
        MarkLinks();
}

void CMessageTextView::MarkLinks()
{
    const QString text = toPlainText();
    // The free function of the same name, which this member would hide without the leading ::.
    m_listLinks = ::MarkLinks(text);
    QTextCharFormat link;
    link.setForeground(LinkColour());
    link.setFontUnderline(true);
    for (const LinkRange& range : m_listLinks) {
        QTextCursor cursor(document());
        cursor.setPosition(range.m_nStart);
        cursor.setPosition(range.m_nEnd, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(link);
    }
}

int CMessageTextView::LineCountAt(int nWidth, int nAtMost) const
{
    // Block by block in the view's own font and wrapping, stopping once nAtMost lines are
    // reached; a copy of the whole document would lay out every line of it.
    const QTextDocument* doc = document();
    // The margin comes off both sides: with a margin of 4, a width of 300 leaves 292 for the text.
    const qreal width = qMax(1.0, nWidth - 2 * doc->documentMargin());
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    int nLines = 0;
    for (QTextBlock block = doc->begin(); block.isValid() && nLines < nAtMost;
         block = block.next()) {
        QTextLayout layout(block.text(), doc->defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        int nBlockLines = 0;
        // With nAtMost at 10 and 8 lines counted so far, a block of 5 lines adds 2 and the count
        // ends at 10.
        while (nLines + nBlockLines < nAtMost) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The next createLine() goes on where this line ends, which is settled only once its
            // width is set.
            line.setLineWidth(width);
            ++nBlockLines;
        }
        layout.endLayout();
        // A block without text still takes up one line.
        nLines += qMax(1, nBlockLines);
    }
    return qMin(nLines, nAtMost);
}

void CMessageTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        emit closeRequested();
        return;
    }
    // Moving the caret and selecting stay possible; the text itself cannot change.
    if (event->text().isEmpty() || event->modifiers() & Qt::ControlModifier)
        QTextEdit::keyPressEvent(event);
}

void CMessageTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTextEdit::mouseDoubleClickEvent(event); // selects the word
    // Read before the loop, which replaces the selection with the whole link; when several links
    // are hit, the last one stays selected.
    const QTextCursor selection = textCursor();
    const QString text = toPlainText();
    for (const int i :
         LinksContaining(m_listLinks, selection.selectionStart(), selection.selectionEnd())) {
        const LinkRange& range = m_listLinks[i];
        QTextCursor whole(document());
        whole.setPosition(range.m_nStart);
        whole.setPosition(range.m_nEnd, QTextCursor::KeepAnchor);
        setTextCursor(whole);
        OpenInBrowser(m_browser, LinkUrl(text, range).toString());
    }
}
