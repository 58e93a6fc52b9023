#include "conference/widgets/ChatView.h"

#include "ui/ReadableColour.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {
// How close to the end the user may leave the scroll position and still follow new lines.
constexpr int kFollowSlack = 3;
} // namespace

CChatView::CChatView(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &CChatView::OnScrolled);
    // The layout of a long transcript grows after the insertion returns: keep to the end.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { FollowEnd(); });
}

QColor CChatView::Resolve(ChatColour colour) const
{
    const QColor base = palette().color(QPalette::Active, QPalette::Base);
    const QColor text = palette().color(QPalette::Active, QPalette::Text);
    QColor wanted(colour.r, colour.g, colour.b);
    switch (colour.m_role) {
    case ChatColour::Role::WindowText:
        wanted = text;
        break;
    case ChatColour::Role::GrayText:
        wanted = palette().color(QPalette::Disabled, QPalette::Text);
        break;
    case ChatColour::Role::Rgb:
        // Black is the text colour of a line without a member.
        if (wanted == Qt::black)
            return ReadableColour::OrText(wanted, base, text);
        break;
    }
    // A member's colour still names the member on a dark transcript, only lighter.
    return ReadableColour::On(wanted, base);
}

QTextCharFormat CChatView::CharFormatOf(const ChatCharFormat& format) const
{
    QTextCharFormat f;
    f.setFontFamilies({format.m_strFace});
    f.setFontPointSize(format.m_nTwips / double(ChatCharFormat::kTwipsPerStep));
    f.setFontWeight(format.m_bBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.m_bItalic);
    f.setFontUnderline(format.m_bUnderline);
    f.setForeground(Resolve(format.m_colour));
    return f;
}

void CChatView::AppendRuns(const ChatRuns& runs)
{
    m_bInserting = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const ChatRun& run : runs) {
        QString text = run.m_strText;
        // A peer's line breaks may be CR LF or CR alone: each is one break here.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        cursor.insertText(text, CharFormatOf(run.m_format));
    }
    cursor.endEditBlock();
    m_bInserting = false;
    FollowEnd();
}

void CChatView::AppendMessage(const QString& nickname, const QTime& arrival, ChatColour colour,
                              const QString& markup)
{
    AppendRuns(ChatMarkup::MessageLine(nickname, arrival, colour, markup, m_bTimestamp));
}

void CChatView::AppendSystemLine(const QString& text, ChatColour colour)
{
    AppendRuns(ChatMarkup::SystemLine(text, colour));
}

void CChatView::OnScrolled(int value)
{
    if (m_bInserting)
        return;
    m_bFollow = value > verticalScrollBar()->maximum() - kFollowSlack;
}

void CChatView::FollowEnd()
{
    if (!m_bFollow)
        return;
    QScrollBar* bar = verticalScrollBar();
    m_bInserting = true;
    bar->setValue(bar->maximum());
    m_bInserting = false;
}
