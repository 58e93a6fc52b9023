#include "messaging/widgets/MessageTextView.h"

#include "core/BrowserLauncher.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    all.mergeCharFormat(format);
    MarkLinks();
}

void CMessageTextView::MarkLinks()
{
    const QString text = toPlainText();
    m_listLinks = ::MarkLinks(text);
    QTextCharFormat link;
    link.setForeground(Qt::blue);
    link.setFontUnderline(true);
    for (const LinkRange& range : m_listLinks) {
        QTextCursor cursor(document());
        cursor.setPosition(range.m_nStart);
        cursor.setPosition(range.m_nEnd, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(link);
    }
}

int CMessageTextView::LineCountAt(int nWidth) const
{
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    copy.setDocumentMargin(document()->documentMargin());
    copy.setPlainText(toPlainText());
    copy.setTextWidth(nWidth);
    copy.documentLayout()->documentSize(); // lays the text out
    int nLines = 0;
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next())
        nLines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    return nLines;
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
