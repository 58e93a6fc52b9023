// Link marking, the server's dates, and the incoming message window's placement and texts.

#include "messaging/LinkMarker.h"
#include "messaging/MessageDate.h"
#include "messaging/MessageRecord.h"
#include "messaging/MessageWindowRules.h"
#include "messaging/MessagingTexts.h"

#include <QtTest>

using Ranges = QList<LinkRange>;

// Runs the free functions behind message text, dates and window geometry on fixed inputs and
// compares exact results. Qt Test calls a slot ending in _data first to fill a table, then runs
// the slot of the same name once for each row, which fetches its columns by name. Link tests work
// on character offsets into the text, date tests on the server's six numbers in universal time.
// Zones and the locale are passed in rather than taken from the machine. No state is shared, so
// the tests can run in any order.
class TestMessageText : public QObject
{
    Q_OBJECT

private slots:
    void markLinks_data();
    void markLinks();
    void markingStopsAfterHundredLinksPerPrefix();
    void doubleClickOpensEveryRangeHoldingTheSelection_data();
    void doubleClickOpensEveryRangeHoldingTheSelection();
    void linkUrl();

    void decodeServerDate_data();
    void decodeServerDate();
    void unreadableDatesAreInvalid_data();
    void unreadableDatesAreInvalid();
    void encodeIsTheInverseOfDecode();
    void dateTexts();

    void placement_data();
    void placement();
    void viewHeightAndButtons();
    void sendersAndCaptions();
};

void TestMessageText::markLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ranges>("ranges");
    QTest::newRow("none") << QStringLiteral("no links here") << Ranges{};
    QTest::newRow("www word between spaces")
        << QStringLiteral("see www.example.com now") << Ranges{{4, 19}};
    // The last word has no space after it, so the end of the range is the text's length: 3 + 14 =
    // 17.
    QTest::newRow("http to end of text") << QStringLiteral("go http://a.b/c?d") << Ranges{{3, 17}};
    // The line feed sits at offset 13 and stays outside the range; a space is not the only thing
    // that ends a link.
    QTest::newRow("ends at line feed") << QStringLiteral("ftp://f.org/x\nnext") << Ranges{{0, 13}};
    QTest::newRow("ends at carriage return") << QStringLiteral("web.de\r\nbye") << Ranges{{0, 6}};
    // Prefixes match in any case, and the offsets refer to the text as written.
    QTest::newRow("any case") << QStringLiteral("HTTP://X.Y WWW.Z") << Ranges{{0, 10}, {11, 16}};
    // The http pass marks the whole link, the www pass its www part again.
    QTest::newRow("marked twice") << QStringLiteral("x http://www.a.com y")
                                  << Ranges{{2, 18}, {9, 18}};
    // The list is ordered by prefix first and by position second. The http link at 6 therefore
    // comes before the www link at 0.
    QTest::newRow("prefixes in order, each from the start")
        << QStringLiteral("www.a http://b www.c") << Ranges{{6, 14}, {0, 5}, {15, 20}};
    // Nothing has to follow the prefix for it to count as a link.
    QTest::newRow("bare prefix") << QStringLiteral("www.") << Ranges{{0, 4}};
}

void TestMessageText::markLinks()
{
    QFETCH(QString, text);
    QFETCH(Ranges, ranges);
    // The comparison covers the order of the ranges too, so changing the order of the prefix
    // passes breaks rows with several links.
    QCOMPARE(MarkLinks(text), ranges);
}

void TestMessageText::markingStopsAfterHundredLinksPerPrefix()
{
    QStringList words;
    // 120 words of each kind, so that both passes run past the limit.
    for (int i = 0; i < 120; ++i) {
        words << QStringLiteral("www.%1.com").arg(i) << QStringLiteral("http://h%1").arg(i);
    }
    const QString text = words.join(QLatin1Char(' '));
    const Ranges ranges = MarkLinks(text);
    // 100 http links, then 100 of the www links (the www pass also sees none inside http ones).
    QCOMPARE(ranges.size(), 2 * kMaxLinksPerPrefix);
    // Index 99 is the last http link and 199 the last www link. These fixed indexes fit only a
    // limit of 100 and must change along with kMaxLinksPerPrefix.
    QVERIFY(text.mid(ranges[99].m_nStart).startsWith(QLatin1String("http://h99 ")));
    QVERIFY(text.mid(ranges[199].m_nStart).startsWith(QLatin1String("www.99.com")));
}

void TestMessageText::doubleClickOpensEveryRangeHoldingTheSelection_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    // The hits are indexes into the list MarkLinks returns, not offsets in the text.
    QTest::addColumn<QList<int>>("hits");
    // "x http://www.a.com y": ranges {2,18} and {9,18}; the words a double click selects.
    QTest::newRow("www part") << 9 << 18 << QList<int>{0, 1};
    // 2 to 6 lies inside {2, 18} but starts before 9, so the second range is not hit.
    QTest::newRow("http part") << 2 << 6 << QList<int>{0};
    QTest::newRow("outside") << 0 << 1 << QList<int>{};
    // 15 to 20 overlaps both ranges yet ends after 18. The whole selection has to lie within a
    // range, an overlap is not enough.
    QTest::newRow("across the end") << 15 << 20 << QList<int>{};
}

void TestMessageText::doubleClickOpensEveryRangeHoldingTheSelection()
{
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QList<int>, hits);
    QCOMPARE(LinksContaining(MarkLinks(QStringLiteral("x http://www.a.com y")), selStart, selEnd),
             hits);
}

void TestMessageText::linkUrl()
{
    const QString text = QStringLiteral("a www.b.org/p ftp://c.net HTTP://d.io");
    const Ranges ranges = MarkLinks(text);
    QCOMPARE(ranges.size(), 3);
    // The http link stands last in the text but comes first in the list, followed by the ftp link
    // and then the www link.
    QCOMPARE(LinkUrl(text, ranges[0]), QUrl(QStringLiteral("HTTP://d.io")));
    QCOMPARE(LinkUrl(text, ranges[1]), QUrl(QStringLiteral("ftp://c.net")));
    QCOMPARE(LinkUrl(text, ranges[2]), QUrl(QStringLiteral("http://www.b.org/p")));
}

void TestMessageText::decodeServerDate_data()
{
    // The text holds month, day, year, hour, minute and second in universal time; the zone decides
    // what local time comes out.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("local"); // MM/dd/yy HH:mm:ss
    QTest::newRow("Berlin winter, UTC+1") << "Europe/Berlin"
                                          << "1 15 2026 12 0 0"
                                          << "01/15/26 13:00:00";
    QTest::newRow("Berlin summer, UTC+2") << "Europe/Berlin"
                                          << "7 15 2026 12 0 0"
                                          << "07/15/26 14:00:00";
    QTest::newRow("Kolkata, half-hour offset") << "Asia/Kolkata"
                                               << "7 15 2026 12 0 0"
                                               << "07/15/26 17:30:00";
    // Five hours behind universal time in January: no daylight hour is added in winter.
    QTest::newRow("New York winter") << "America/New_York"
                                     << "1 2 1999 23 30 0"
                                     << "01/02/99 18:30:00";
    QTest::newRow("New York summer") << "America/New_York"
                                     << "7 2 1999 23 30 0"
                                     << "07/02/99 19:30:00";
    // 20:45:10 plus 5:30 is 26:15:10, so day, month and year all move on.
    QTest::newRow("into the next day") << "Asia/Kolkata"
                                       << "12 31 2025 20 45 10"
                                       << "01/01/26 02:15:10";
    // 2:00 minus five hours falls on the day before 1 March, which is 29 February because 2024 is
    // a leap year.
    QTest::newRow("into the previous day") << "America/New_York"
                                           << "3 1 2024 2 0 0"
                                           << "02/29/24 21:00:00";
    // Hour 24 is accepted and carried into the next day. The date part gets no such leeway: an
    // impossible day makes the result invalid.
    QTest::newRow("hour past range rolls over") << "UTC"
                                                << "1 31 2026 24 0 5"
                                                << "02/01/26 00:00:05";
    QTest::newRow("extra spaces") << "UTC"
                                  << "  4  5 2026\t6 7 8"
                                  << "04/05/26 06:07:08";
}

void TestMessageText::decodeServerDate()
{
    QFETCH(QString, zone);
    QFETCH(QString, text);
    QFETCH(QString, local);
    const QTimeZone tz(zone.toLatin1());
    // An unknown zone id gives an invalid QTimeZone. Checking it first makes a machine without
    // zone data fail with a clear message instead of a wrong time.
    QVERIFY2(tz.isValid(), "time zone data (tzdata) is missing");
    const QDateTime decoded = DecodeServerDate(text, tz);
    QVERIFY(decoded.isValid());
    QCOMPARE(FormatLogDate(decoded), local);
}

void TestMessageText::unreadableDatesAreInvalid_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // All six numbers are needed; missing seconds are not taken as zero.
    QTest::newRow("five numbers") << QStringLiteral("1 2 2026 3 4");
    QTest::newRow("words") << QStringLiteral("a b c d e f");
    // 30 February is refused, not carried over to March.
    QTest::newRow("no such day") << QStringLiteral("2 30 2026 0 0 0");
    QTest::newRow("month 13") << QStringLiteral("13 1 2026 0 0 0");
}

void TestMessageText::unreadableDatesAreInvalid()
{
    QFETCH(QString, text);
    QVERIFY(!DecodeServerDate(text, QTimeZone::utc()).isValid());
}

void TestMessageText::encodeIsTheInverseOfDecode()
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime local(QDate(2026, 7, 15), QTime(14, 5, 9), berlin);
    // Berlin is two hours ahead in July, so 14:05:09 becomes 12 5 9. The numbers are written
    // without leading zeros.
    QCOMPARE(EncodeServerDate(local), QStringLiteral("7 15 2026 12 5 9"));
    // QDateTime compares points in time, so this proves that the instant survives the round trip.
    QCOMPARE(DecodeServerDate(EncodeServerDate(local), berlin), local);
}

void TestMessageText::dateTexts()
{
    const QDateTime at(QDate(2026, 3, 7), QTime(21, 5, 9));
    QCOMPARE(FormatLogDate(at), QStringLiteral("03/07/26 21:05:09"));
    const QLocale c = QLocale::c();
    // The date part follows the given locale, while the time is 12-hour without seconds: 21:05:09
    // becomes 09:05 PM.
    QCOMPARE(FormatTimeLabel(at, c),
             c.toString(at.date(), QLocale::ShortFormat) + QStringLiteral(" - 09:05 PM"));
}

void TestMessageText::placement_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("topLeft");
    // Work area 100..1100 by 50..850 (1000 by 800), window 300 by 200.
    QTest::newRow("0 centred") << 0 << QPoint(450, 350);
    QTest::newRow("1 top left") << 1 << QPoint(100, 50);
    QTest::newRow("2 bottom left") << 2 << QPoint(100, 650);
    // Right edge 1100 minus width 300 gives 800. For the bottom codes, 850 minus height 200 gives
    // 650.
    QTest::newRow("3 top right") << 3 << QPoint(800, 50);
    QTest::newRow("4 bottom right") << 4 << QPoint(800, 650);
    QTest::newRow("unknown is top left") << 9 << QPoint(100, 50);
    QTest::newRow("negative is top left") << -1 << QPoint(100, 50);
}

void TestMessageText::placement()
{
    QFETCH(int, code);
    QFETCH(QPoint, topLeft);
    const QRect workArea(100, 50, 1000, 800);
    const QSize window(300, 200);
    const QPoint at = PlaceMessageWindow(workArea, window, code);
    QCOMPARE(at, topLeft);
    // Every code, known or not, has to keep the whole window inside the work area.
    QVERIFY(workArea.contains(QRect(at, window)));
}

void TestMessageText::viewHeightAndButtons()
{
    // One line of 16 plus a fixed 12 gives 28. The next check shows the height stops growing at 15
    // lines, even for 40.
    QCOMPARE(MessageViewHeight(1, 16), 28);
    QCOMPARE(MessageViewHeight(40, 16), 15 * 16 + 12);
    QCOMPARE(QuotedBoxHeight(16), 72);
    // Six left edges, 58 apart, starting at 50.
    QCOMPARE(MessageButtonLefts(448), (QList<int>{50, 108, 166, 224, 282, 340}));
}

void TestMessageText::sendersAndCaptions()
{
    QCOMPARE(MakeSenderDisplay(QStringLiteral("ann@x"), QStringLiteral("Ann")),
             QStringLiteral("Ann (ann@x)"));
    // A missing nickname (nullopt) gives the bare address. That differs from an empty nickname,
    // which still gets the brackets.
    QCOMPARE(MessagingText::FromCaption(MakeSenderDisplay(QStringLiteral("zed@y"), std::nullopt)),
             QStringLiteral("From: zed@y"));
    // A contact is named with its nickname and address even when the nickname is empty.
    QCOMPARE(MakeSenderDisplay(QStringLiteral("ann@x"), QString()), QStringLiteral(" (ann@x)"));
    QCOMPARE(ConferenceNicknameFor(QStringLiteral("ann@x"), QStringLiteral("Ann")),
             QStringLiteral("Ann"));
    // Without a nickname the part before the @ is used. If that part is empty or there is no @,
    // the whole address stands in, so the name is not empty.
    QCOMPARE(ConferenceNicknameFor(QStringLiteral("zed@y"), QString()), QStringLiteral("zed"));
    QCOMPARE(ConferenceNicknameFor(QStringLiteral("@y"), QString()), QStringLiteral("@y"));
    QCOMPARE(ConferenceNicknameFor(QStringLiteral("plain"), QString()), QStringLiteral("plain"));
}

QTEST_GUILESS_MAIN(TestMessageText)
#include "tst_message_text.moc"
