#pragma once

// The chat markup: conference lines travel as plain text with a few formatting tags. The
// writer turns the formatted characters of the input box into markup; the reader turns a
// received line back into runs of formatted text for the transcript. Both work over a
// character-format record and know nothing of widgets.
//
// Tags ("<B>", "</B>", "<I>", "</I>", "<U>", "</U>", "<FONT=face>", "</FONT>", "<SIZE=+n>",
// "</SIZE>", "<COLOR=rrrgggbbb>", "</COLOR>") match in any letter case and do not nest: each
// sets one field of the current format, and a closing tag sets it back to its default.

#include <QList>
#include <QString>
#include <QTime>

// A colour of the transcript: an exact colour, or one of the two system colours the widget
// resolves from its palette.
struct ChatColour
{
    enum class Role : quint8
    {
        Rgb,
        WindowText,
        GrayText,
    };
    Role m_role = Role::WindowText;
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;

    static constexpr ChatColour FromRgb(int red, int green, int blue)
    {
        return {Role::Rgb, quint8(red), quint8(green), quint8(blue)};
    }
    static constexpr ChatColour WindowText() { return {}; }
    static constexpr ChatColour GrayText() { return {Role::GrayText, 0, 0, 0}; }
    bool operator==(const ChatColour&) const = default;
};

struct ChatCharFormat
{
    static constexpr int kDefaultTwips = 200; // 10 points, in twentieths of a point
    static constexpr int kTwipsPerStep = 20;  // one step of the size box

    QString m_strFace = QStringLiteral("Arial");
    int m_nTwips = kDefaultTwips;
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    ChatColour m_colour;

    bool operator==(const ChatCharFormat&) const = default;
};

// Characters sharing one format.
struct ChatRun
{
    QString m_strText;
    ChatCharFormat m_format;
    bool operator==(const ChatRun&) const = default;
};
using ChatRuns = QList<ChatRun>;

namespace ChatMarkup {

// The largest size the reader applies, in points. The size tag's digit is any character a
// peer sends (its code minus that of "0"), which would otherwise ask for fonts of thousands
// of points; the sizes the size box makes stay far below.
inline constexpr int kMaxReadPoints = 72;
inline constexpr int kMinReadPoints = 1;

// The markup of the input, white space trimmed from both ends of the whole text first. Empty
// when nothing but white space was typed.
QString Write(const ChatRuns& input);

// The formatted runs of a received text: the text as it stands (the caller trims it),
// starting from Arial, 10 points, the window-text colour. Consecutive characters of one
// format share a run.
ChatRuns Read(const QString& markup);

// One message line: the nickname (with ": " when there is no timestamp), the timestamp part
// when the switch is on, the text, and the line break ("\n").
ChatRuns MessageLine(const QString& nickname, const QTime& arrival, ChatColour colour,
                     const QString& markup, bool bTimestamp);

// A system line (joins, departures, invitations, away and back, errors): the text and a
// line break in Arial, 10 points, italic, in the given colour.
ChatRuns SystemLine(const QString& text, ChatColour colour);

// The arrival time as a message line shows it, on the 12-hour clock: "03:04:05 PM".
QString TimeLabel(const QTime& time);

} // namespace ChatMarkup
