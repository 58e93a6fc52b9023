/*
 * Converts chat text between formatted runs and the tagged markup of chat messages, and builds the
 * finished lines for display. Write turns runs into markup, emitting tags where the format calls
 * for them; Read walks markup with a current format and collects runs through RunBuilder.
 * MessageLine puts a nickname label, and a time if wanted, before what Read returns, while
 * SystemLine takes its text as it stands. The functions share no changing state, so each call
 * stands alone.
 */
#include "conference/ChatMarkup.h"

#include <algorithm>

namespace ChatMarkup {

namespace {

// Write starts from this face, and a closing FONT tag returns to it.
const QString kArial = QStringLiteral("Arial");

constexpr int kSizeTagLength = 9;   // "<SIZE=+" and the digit and ">"
constexpr int kColourTagLength = 17; // "<COLOR=" rrr ggg bbb ">"
constexpr int kSmallTwips = 160;     // the timestamp part: 8 points

// Appends characters to the last run when it has the same format.
class RunBuilder
{
public:
    // Starts a new run only when the format differs from the last one, so neighbouring runs always
    // differ in format.
    void Add(QChar c, const ChatCharFormat& format)
    {
        if (m_runs.isEmpty() || !(m_runs.last().m_format == format))
            m_runs.append({QString(), format});
        m_runs.last().m_strText.append(c);
    }
    void Add(const QString& text, const ChatCharFormat& format)
    {
        // Returning early keeps a run without characters from being created just for its format.
        if (text.isEmpty())
            return;
        if (m_runs.isEmpty() || !(m_runs.last().m_format == format))
            m_runs.append({QString(), format});
        m_runs.last().m_strText.append(text);
    }
    void Append(const ChatRuns& runs)
    {
        for (const ChatRun& run : runs)
            Add(run.m_strText, run.m_format);
    }
    // A line break in the format of whatever came last.
    void EndLine()
    {
        // With nothing added yet, the line break gets a run of its own in the default format.
        if (m_runs.isEmpty())
            m_runs.append({QString(), ChatCharFormat()});
        m_runs.last().m_strText.append(QLatin1Char('\n'));
    }
    ChatRuns Take() { return std::move(m_runs); }

private:
    ChatRuns m_runs;
};

// A group of the colour tag: three characters read as a decimal number the way the C library
// reads one (leading blanks, a sign, then digits up to the first other character), taken
// modulo 256.
int ColourPart(QStringView digits)
{
    // Callers pass three characters, so the number stays between -99 and 999 and cannot overflow.
    // No digits at all gives 0, and "1x2" gives 1.
    qsizetype i = 0;
    while (i < digits.size() && QStringView(u" \t\n\v\f\r").contains(digits[i]))
        ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == QLatin1Char('+') || digits[i] == QLatin1Char('-'))) {
        negative = digits[i] == QLatin1Char('-');
        ++i;
    }
    int value = 0;
    for (; i < digits.size() && digits[i] >= QLatin1Char('0') && digits[i] <= QLatin1Char('9');
         ++i)
        value = value * 10 + (digits[i].unicode() - '0');
    if (negative)
        value = -value;
    // The remainder of a negative number is negative in C++, hence the added 256: "-10" becomes
    // 246, while "300" becomes 44.
    return ((value % 256) + 256) % 256;
}

// Ignores case, so tags in small letters are recognised too.
bool At(QStringView text, qsizetype i, QLatin1StringView tag)
{
    return text.mid(i).startsWith(tag, Qt::CaseInsensitive);
}

} // namespace

// Writes bold, underline, italic, face and size; the colour of a run is not written. Text that is
// empty or all white space gives an empty string, and tags still open after the last character are
// not closed.
QString Write(const ChatRuns& input)
{
    // The whole text's first and last characters that are not white space.
    qsizetype total = 0;
    for (const ChatRun& run : input)
        total += run.m_strText.size();
    // Positions count through all runs together, so trimming works across run borders: "  a"
    // followed by "b " gives first 2 and last 3.
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype pos = 0;
    for (const ChatRun& run : input) {
        for (QChar c : run.m_strText) {
            if (!c.isSpace()) {
                if (first < 0)
                    first = pos;
                last = pos;
            }
            ++pos;
        }
    }
    if (first < 0)
        return {};

    QString out;
    out.reserve(total * 2);
    // What the markup written so far amounts to. Text in plain Arial at the default size matches
    // this start and gets no tags.
    QString lastFace = kArial;
    int lastTwips = ChatCharFormat::kDefaultTwips;
    bool fontTag = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    pos = 0;
    for (const ChatRun& run : input) {
        const ChatCharFormat& f = run.m_format;
        for (QChar c : run.m_strText) {
            // Counts skipped characters as well, to stay in step with the first pass. They leave
            // the format state alone, so a bold blank at the start writes no tag.
            const qsizetype here = pos++;
            if (here < first || here > last)
                continue;
            if (f.m_bBold != bold)
                out += f.m_bBold ? QLatin1String("<B>") : QLatin1String("</B>");
            if (f.m_bUnderline != underline)
                out += f.m_bUnderline ? QLatin1String("<U>") : QLatin1String("</U>");
            if (f.m_bItalic != italic)
                out += f.m_bItalic ? QLatin1String("<I>") : QLatin1String("</I>");
            if (f.m_strFace != lastFace) {
                // Going back to Arial takes two characters: the first gets a FONT tag naming
                // Arial, the second the closing tag, which also clears fontTag.
                out += QLatin1String("<FONT=") + f.m_strFace + QLatin1Char('>');
                fontTag = true;
            } else if (f.m_strFace == kArial && fontTag) {
                out += QLatin1String("</FONT>");
                fontTag = false;
            }
            // Written before every character of another size, not only where it changes.
            if (f.m_nTwips != ChatCharFormat::kDefaultTwips)
                out += QString::asprintf("<SIZE=+%d>", (f.m_nTwips - ChatCharFormat::kDefaultTwips) /
                                                           ChatCharFormat::kTwipsPerStep);
            else if (fontTag || lastTwips != ChatCharFormat::kDefaultTwips)
                // Also after a character of another size: without it the reader would keep
                // that size for the rest of the line.
                out += QLatin1String("</SIZE>");
            lastFace = f.m_strFace;
            lastTwips = f.m_nTwips;
            bold = f.m_bBold;
            italic = f.m_bItalic;
            underline = f.m_bUnderline;
            out += c;
        }
    }
    return out;
}

// Each tag changes the current format and moves i to the character behind it, which the end of the
// same pass then adds. Formats do not nest: one closing tag ends bold however many opened it.
ChatRuns Read(const QString& markup)
{
    const QStringView text(markup);
    const qsizetype n = text.size();
    // A tag can only start where a ">" still follows somewhere.
    const qsizetype lastGt = text.lastIndexOf(QLatin1Char('>'));

    ChatCharFormat state;
    RunBuilder runs;
    for (qsizetype i = 0; i < n; ++i) {
        // Marks a "<" that starts no known tag. Without it the step back at the end of the pass
        // would examine the same character forever.
        bool unknown = false;
        if (text[i] == QLatin1Char('<') && lastGt >= i) {
            if (At(text, i, QLatin1StringView("<B>"))) {
                state.m_bBold = true;
                i += 3;
            } else if (At(text, i, QLatin1StringView("</B>"))) {
                state.m_bBold = false;
                i += 4;
            } else if (At(text, i, QLatin1StringView("<I>"))) {
                state.m_bItalic = true;
                i += 3;
            } else if (At(text, i, QLatin1StringView("</I>"))) {
                state.m_bItalic = false;
                i += 4;
            } else if (At(text, i, QLatin1StringView("<U>"))) {
                state.m_bUnderline = true;
                i += 3;
            } else if (At(text, i, QLatin1StringView("<FONT="))) {
                // Always finds one: lastGt is at or after i, and the six characters of the tag's
                // opening contain no ">".
                const qsizetype gt = text.indexOf(QLatin1Char('>'), i + 6);
                state.m_strFace = text.mid(i + 6, gt - (i + 6)).toString();
                i = gt + 1;
            } else if (At(text, i, QLatin1StringView("</FONT>"))) {
                // Back to Arial, not to the face before the last FONT tag.
                state.m_strFace = kArial;
                i += 7;
            } else if (At(text, i, QLatin1StringView("</U>"))) {
                state.m_bUnderline = false;
                i += 4;
            } else if (At(text, i, QLatin1StringView("<SIZE=+")) && i + kSizeTagLength < n) {
                // The length check before this keeps i + 7 inside the text. A "4" gives 14 points
                // before clamping; a character that is no digit also gives some number, which the
                // clamp brings into range.
                const int points = 10 + (text[i + 7].unicode() - '0');
                state.m_nTwips = std::clamp(points, kMinReadPoints, kMaxReadPoints) *
                                 ChatCharFormat::kTwipsPerStep;
                i += kSizeTagLength;
            } else if (At(text, i, QLatin1StringView("</SIZE>"))) {
                state.m_nTwips = ChatCharFormat::kDefaultTwips;
                i += 7;
            } else if (At(text, i, QLatin1StringView("<COLOR=")) && i + kColourTagLength < n) {
                // Three groups of three characters follow the seven of the opening, so 255128000
                // reads as red 255, green 128, blue 0.
                state.m_colour = ChatColour::FromRgb(ColourPart(text.mid(i + 7, 3)),
                                                     ColourPart(text.mid(i + 10, 3)),
                                                     ColourPart(text.mid(i + 13, 3)));
                i += kColourTagLength;
            } else if (At(text, i, QLatin1StringView("</COLOR>"))) {
                state.m_colour = ChatColour::WindowText();
                i += 8;
            } else {
                // Anything else in angle brackets is shown as it stands.
                unknown = true;
            }
        }
        // After a tag that ended the text, i equals n and there is nothing to add.
        if (i < n) {
            if (text[i] == QLatin1Char('<') && lastGt >= i && !unknown)
                --i; // the next pass examines the tag that follows at once
            else
                runs.Add(text[i], state);
        }
    }
    return runs.Take();
}

ChatRuns MessageLine(const QString& nickname, const QTime& arrival, ChatColour colour,
                     const QString& markup, bool bTimestamp)
{
    RunBuilder line;
    ChatCharFormat label;
    label.m_bBold = true;
    label.m_colour = colour;
    // With a timestamp the colon moves behind the time: "Ann: " becomes "Ann (03:05:09 PM): ". The
    // nickname is added as it stands, so tags in it are not interpreted.
    line.Add(bTimestamp ? nickname : nickname + QLatin1String(": "), label);
    if (bTimestamp) {
        ChatCharFormat small;
        small.m_nTwips = kSmallTwips;
        small.m_colour = colour;
        line.Add(QLatin1String(" (") + TimeLabel(arrival) + QLatin1String("): "), small);
    }
    // The message brings its own formats; the colour argument applies only to the label and the
    // time.
    line.Append(Read(markup));
    line.EndLine();
    return line.Take();
}

ChatRuns SystemLine(const QString& text, ChatColour colour)
{
    ChatCharFormat format;
    format.m_bItalic = true;
    format.m_colour = colour;
    // The text does not pass through Read, so angle brackets in it stay visible.
    return {{text + QLatin1Char('\n'), format}};
}

QString TimeLabel(const QTime& time)
{
    // Hours 0 and 12 both show as 12, so midnight is 12 AM and noon 12 PM; 13:05:09 gives
    // "01:05:09 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::asprintf("%02d:%02d:%02d %s", hour, time.minute(), time.second(),
                             time.hour() < 12 ? "AM" : "PM");
}

} // namespace ChatMarkup
