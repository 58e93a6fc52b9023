// The chat markup writer and reader, and the layout of message and system lines.

#include "conference/ChatMarkup.h"

#include <QtTest>

namespace {

// "text|face|points|BIU|colour" per run; BIU shows the flags that are on, the colour is
// "text" (window text), "grey" or r,g,b.
QString Describe(const ChatRun& run)
{
    const ChatCharFormat& f = run.m_format;
    QString flags;
    if (f.m_bBold)
        flags += QLatin1Char('B');
    if (f.m_bItalic)
        flags += QLatin1Char('I');
    if (f.m_bUnderline)
        flags += QLatin1Char('U');
    QString colour;
    switch (f.m_colour.m_role) {
    case ChatColour::Role::WindowText:
        colour = QStringLiteral("text");
        break;
    case ChatColour::Role::GrayText:
        colour = QStringLiteral("grey");
        break;
    case ChatColour::Role::Rgb:
        colour = QStringLiteral("%1,%2,%3").arg(f.m_colour.r).arg(f.m_colour.g).arg(f.m_colour.b);
        break;
    }
    // A point is 20 twips. Dividing by 20.0 keeps fractions, so 200 gives "10" and 210 gives
    // "10.5", where a whole-number division would hide the difference.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(run.m_strText, f.m_strFace, QString::number(f.m_nTwips / 20.0), flags, colour);
}

// One entry per run, so a comparison checks where runs begin and end as well as their text and
// format.
QStringList Describe(const ChatRuns& runs)
{
    QStringList out;
    for (const ChatRun& run : runs)
        out << Describe(run);
    return out;
}

// The defaults are the format that untagged text has: Arial, 10 points, no flags. Sizes are stored
// in twips, so 10 points becomes 200. The flags may come in any order, and the colour is left at
// its default.
ChatCharFormat Format(const QString& face = QStringLiteral("Arial"), int points = 10,
                      const QString& flags = QString())
{
    ChatCharFormat f;
    f.m_strFace = face;
    f.m_nTwips = points * 20;
    f.m_bBold = flags.contains(QLatin1Char('B'));
    f.m_bItalic = flags.contains(QLatin1Char('I'));
    f.m_bUnderline = flags.contains(QLatin1Char('U'));
    return f;
}

} // namespace

// Each slot ending in _data fills a table, and Qt Test then calls the slot of the same name once
// per row. Write rows compare exact markup; read rows compare runs in the text form of Describe().
class TestChatMarkup : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void writtenTextReadsBackWithItsFormats();
    void messageLine_data();
    void messageLine();
    void systemLine();
    void timeLabel_data();
    void timeLabel();
};

void TestChatMarkup::write_data()
{
    QTest::addColumn<ChatRuns>("input");
    QTest::addColumn<QString>("markup");

    const ChatCharFormat arial = Format();
    const ChatCharFormat times = Format(QStringLiteral("Times New Roman"));
    // Arial at 10 points is the starting format, so it needs no tag.
    QTest::newRow("plain") << ChatRuns{{QStringLiteral("hello"), arial}}
                           << QStringLiteral("hello");
    QTest::newRow("white space trimmed at both ends")
        << ChatRuns{{QStringLiteral("  hello there \r\n"), arial}}
        << QStringLiteral("hello there");
    QTest::newRow("only white space writes nothing")
        << ChatRuns{{QStringLiteral(" \t "), arial}, {QStringLiteral("\r\n"), Format(QStringLiteral("Arial"), 10, "B")}}
        << QString();
    // The outer runs vanish with their white space, and nothing follows the "a", so no closing
    // </B> is written.
    QTest::newRow("trimmed across runs")
        << ChatRuns{{QStringLiteral(" "), arial},
                    {QStringLiteral("a"), Format(QStringLiteral("Arial"), 10, "B")},
                    {QStringLiteral(" "), arial}}
        << QStringLiteral("<B>a");
    // The size tag goes before every character of another size, not only at a change.
    QTest::newRow("bold at size step 2")
        << ChatRuns{{QStringLiteral("hi"), Format(QStringLiteral("Arial"), 12, "B")}}
        << QStringLiteral("<B><SIZE=+2>h<SIZE=+2>i");
    // The order comes from the writer, not from the "BIU" passed here, which only says which flags
    // are on.
    QTest::newRow("bold, underline, italic in that order")
        << ChatRuns{{QStringLiteral("x"), Format(QStringLiteral("Arial"), 10, "BIU")}}
        << QStringLiteral("<B><U><I>x");
    // The tags close in the order they were opened, B and then I, not nested in reverse.
    QTest::newRow("flags close where they change")
        << ChatRuns{{QStringLiteral("a"), Format(QStringLiteral("Arial"), 10, "BI")},
                    {QStringLiteral("b"), arial}}
        << QStringLiteral("<B><I>a</B></I>b");
    // Each face change writes the new face followed by </SIZE>. The </FONT> comes one character
    // after the return to Arial, which is why it stands between "b" and "c".
    QTest::newRow("face returns to Arial")
        << ChatRuns{{QStringLiteral("a"), times}, {QStringLiteral("bc"), arial}}
        << QStringLiteral("<FONT=Times New Roman></SIZE>a<FONT=Arial></SIZE>b</FONT>c");
    // Ten points is the base size, so a single </SIZE> is enough and "c" gets no tag, unlike the
    // larger sizes, which repeat theirs before every character.
    QTest::newRow("size returns to 10 points")
        << ChatRuns{{QStringLiteral("a"), Format(QStringLiteral("Arial"), 12)},
                    {QStringLiteral("bc"), arial}}
        << QStringLiteral("<SIZE=+2>a</SIZE>bc");
    // The step is the size minus 10 points: 22 - 10 = 12.
    QTest::newRow("a pasted 22-point character")
        << ChatRuns{{QStringLiteral("x"), Format(QStringLiteral("Arial"), 22)}}
        << QStringLiteral("<SIZE=+12>x");
    // The plus sign is fixed text in front of the number, so 8 - 10 = -2 comes out as "+-2".
    QTest::newRow("a character below 10 points")
        << ChatRuns{{QStringLiteral("x"), Format(QStringLiteral("Arial"), 8)}}
        << QStringLiteral("<SIZE=+-2>x");
    ChatCharFormat red = arial;
    // Set on the run, yet the expected markup equals that of an uncoloured one.
    red.m_colour = ChatColour::FromRgb(255, 0, 0);
    QTest::newRow("colour is not carried") << ChatRuns{{QStringLiteral("x"), red}}
                                           << QStringLiteral("x");
    QTest::newRow("a typed tag is not escaped") << ChatRuns{{QStringLiteral("<B>"), arial}}
                                                << QStringLiteral("<B>");
}

void TestChatMarkup::write()
{
    QFETCH(ChatRuns, input);
    QFETCH(QString, markup);
    QCOMPARE(ChatMarkup::Write(input), markup);
}

void TestChatMarkup::read_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QStringList>("runs");

    QTest::newRow("plain") << QStringLiteral("hello") << QStringList{"hello|Arial|10||text"};
    QTest::newRow("tags ignore case") << QStringLiteral("<b>x") << QStringList{"x|Arial|10|B|text"};
    QTest::newRow("stacked tags all apply")
        << QStringLiteral("<B><I>x") << QStringList{"x|Arial|10|BI|text"};
    QTest::newRow("a closing tag resets whatever came before")
        << QStringLiteral("<B>a</B>b<U>c</u>d")
        << QStringList{"a|Arial|10|B|text", "b|Arial|10||text", "c|Arial|10|U|text",
                       "d|Arial|10||text"};
    QTest::newRow("a lone < is literal")
        << QStringLiteral("a < b") << QStringList{"a < b|Arial|10||text"};
    // The literal tag and the "y" share one format, so they come back as a single run.
    QTest::newRow("an unknown tag is literal, in the current format")
        << QStringLiteral("<B><X>y") << QStringList{"<X>y|Arial|10|B|text"};
    // The first "<" becomes a run of its own, because the tag after it changes the format.
    QTest::newRow("a < before a tag stays, the tag applies")
        << QStringLiteral("<<B>x") << QStringList{"<|Arial|10||text", "x|Arial|10|B|text"};
    // The tag is consumed, but no empty run is made for it.
    QTest::newRow("a tag at the end") << QStringLiteral("x<B>")
                                      << QStringList{"x|Arial|10||text"};
    // Unlike <B> in the row above, which disappears at the end of the text, a size tag is shown as
    // typed there. The colour tag below behaves the same way.
    QTest::newRow("a size tag with nothing after it is literal")
        << QStringLiteral("a<SIZE=+2>") << QStringList{"a<SIZE=+2>|Arial|10||text"};
    QTest::newRow("a colour tag with nothing after it is literal")
        << QStringLiteral("a<COLOR=255000000>")
        << QStringList{"a<COLOR=255000000>|Arial|10||text"};
    // The step is added to 10 points, giving 13, and </SIZE> goes back to 10.
    QTest::newRow("size step")
        << QStringLiteral("<SIZE=+3>x</SIZE>y")
        << QStringList{"x|Arial|13||text", "y|Arial|10||text"};
    // The tag is taken as nine characters and its digit as the first one: 11 points, and
    // the ">" shows.
    QTest::newRow("size 12 reads as 11 points")
        << QStringLiteral("<SIZE=+12>x") << QStringList{">x|Arial|11||text"};
    // The "z" is not refused for being no digit; it still counts as a step, and the result stops
    // at 72 points.
    QTest::newRow("a size far beyond the box is bounded")
        << QStringLiteral("<SIZE=+z>x") << QStringList{"x|Arial|72||text"};
    // The nine characters are three groups of three, for red, green and blue: 255, 000, 000.
    QTest::newRow("colour and its end")
        << QStringLiteral("<COLOR=255000000>x</COLOR>y")
        << QStringList{"x|Arial|10||255,0,0", "y|Arial|10||text"};
    // The groups are "2a5", "-01" and "999". The first stops at the letter and gives 2, the second
    // is -1 and wraps to 255, and the third is 999 - 3 * 256 = 231.
    QTest::newRow("colour groups read as numbers modulo 256")
        << QStringLiteral("<color=2a5-01999>x") << QStringList{"x|Arial|10||2,255,231"};
    // The same markup that the writer's "face returns to Arial" row produces. At </FONT> the face
    // is already Arial, so "b" and "c" join into one run.
    QTest::newRow("Times New Roman then Arial")
        << QStringLiteral("<FONT=Times New Roman></SIZE>a<FONT=Arial></SIZE>b</FONT>c")
        << QStringList{"a|Times New Roman|10||text", "bc|Arial|10||text"};
    QTest::newRow("face to the first >")
        << QStringLiteral("<font=Courier>x</font>y")
        << QStringList{"x|Courier|10||text", "y|Arial|10||text"};
    // Empty markup gives no runs at all, not one run with empty text.
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestChatMarkup::read()
{
    QFETCH(QString, markup);
    QFETCH(QStringList, runs);
    QCOMPARE(Describe(ChatMarkup::Read(markup)), runs);
}

void TestChatMarkup::writtenTextReadsBackWithItsFormats()
{
    // Chosen to survive the trip: no colours, no white space at the outer ends, and neighbouring
    // runs that differ in format so they are not joined. The 19 points are step +9, the largest
    // that fits the single digit the reader takes.
    const ChatRuns input{
        {QStringLiteral("plain "), Format()},
        {QStringLiteral("bold"), Format(QStringLiteral("Arial"), 10, "B")},
        {QStringLiteral(" big"), Format(QStringLiteral("Arial"), 19, "I")},
        {QStringLiteral(" small"), Format(QStringLiteral("Arial"), 10, "I")},
        {QStringLiteral(" mono"), Format(QStringLiteral("Courier New"), 10, "U")},
        {QStringLiteral(" back"), Format()},
    };
    QCOMPARE(Describe(ChatMarkup::Read(ChatMarkup::Write(input))), Describe(input));
}

void TestChatMarkup::messageLine_data()
{
    QTest::addColumn<bool>("timestamp");
    QTest::addColumn<QStringList>("runs");
    // The name is bold in the colour passed in, while the body keeps the window text colour. The
    // line's newline joins the last run and takes its format, here bold.
    QTest::newRow("without timestamp")
        << false
        << QStringList{"Bob: |Arial|10|B|0,128,255", "hi |Arial|10||text",
                       "there\n|Arial|10|B|text"};
    // With a time, the colon moves behind it: the name stands alone in bold, and the time and
    // colon follow in the same colour at 8 points, not bold.
    QTest::newRow("with timestamp")
        << true
        << QStringList{"Bob|Arial|10|B|0,128,255", " (03:04:05 PM): |Arial|8||0,128,255",
                       "hi |Arial|10||text", "there\n|Arial|10|B|text"};
}

void TestChatMarkup::messageLine()
{
    QFETCH(bool, timestamp);
    QFETCH(QStringList, runs);
    // The body holds a tag, so this also covers the message text being read as markup and not
    // shown raw.
    const ChatRuns line =
        ChatMarkup::MessageLine(QStringLiteral("Bob"), QTime(15, 4, 5),
                                ChatColour::FromRgb(0, 128, 255), QStringLiteral("hi <b>there"),
                                timestamp);
    QCOMPARE(Describe(line), runs);
}

void TestChatMarkup::systemLine()
{
    // A system line is Arial 10 in italics, in the colour given, and ends with its own newline.
    QCOMPARE(Describe(ChatMarkup::SystemLine(QStringLiteral("gone"), ChatColour::GrayText())),
             QStringList{"gone\n|Arial|10|I|grey"});
}

// The edges of the 12-hour clock: hour 0 shows as 12 AM and hour 12 as 12 PM, never as 00. Hours
// are padded to two digits, so 15:04:05 gives 03:04:05 PM.
void TestChatMarkup::timeLabel_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("label");
    QTest::newRow("afternoon") << QTime(15, 4, 5) << QStringLiteral("03:04:05 PM");
    QTest::newRow("midnight") << QTime(0, 0, 0) << QStringLiteral("12:00:00 AM");
    QTest::newRow("noon") << QTime(12, 30, 0) << QStringLiteral("12:30:00 PM");
    QTest::newRow("before noon") << QTime(11, 59, 59) << QStringLiteral("11:59:59 AM");
}

void TestChatMarkup::timeLabel()
{
    QFETCH(QTime, time);
    QFETCH(QString, label);
    QCOMPARE(ChatMarkup::TimeLabel(time), label);
}

// Runs with a core application only, so the markup code tested here has to work without a GUI
// application object.
QTEST_GUILESS_MAIN(TestChatMarkup)
#include "tst_chat_markup.moc"
