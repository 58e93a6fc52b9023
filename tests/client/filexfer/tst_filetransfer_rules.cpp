// The pure rules of file transfers: where a received name may be written, a row's file name,
// free names beside taken ones, and the four display texts.

#include "filexfer/FileTransferRules.h"
#include "filexfer/FileTransferTexts.h"

#include <QSet>
#include <QtTest>

using namespace FileTransferRules;

// Qt Test runs each private slot as a test. A slot ending in _data is no test itself: it fills a
// table first, and the slot of the same name then runs once for each row, reading the columns by
// name through QFETCH.
class TestFileTransferRules : public QObject
{
    Q_OBJECT

private slots:
    void safeRelativeName_data();
    void safeRelativeName();
    void lastComponentAndFolder();
    void unusedPath();
    void clockText();
    void displayTexts_data();
    void displayTexts();
    void finalTextsStay();
};

// A relative name that does not climb keeps its folders. One that climbs, or starts at a root or a
// drive, is cut down to its last usable component: "folder/sub/a.txt" stays whole, while
// "/etc/passwd" becomes "passwd".
void TestFileTransferRules::safeRelativeName_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* name, const char* offered, const char* kept) {
        QTest::newRow(name) << QString::fromUtf8(offered) << QString::fromUtf8(kept);
    };
    row("plain name", "a.txt", "a.txt");
    row("backslashes", "folder\\sub\\a.txt", "folder/sub/a.txt");
    row("slashes", "folder/sub/a.txt", "folder/sub/a.txt");
    row("both separators", "folder\\sub/a.txt", "folder/sub/a.txt");
    row("climbs at the start", "../a.txt", "a.txt");
    // A climb costs the name all its folders, not just the ones it steps over: the result is
    // "passwd", not "etc/passwd".
    row("climbs in the middle", "folder/../../etc/passwd", "passwd");
    row("climbs with backslashes", "..\\..\\a.txt", "a.txt");
    row("absolute with slash", "/etc/passwd", "passwd");
    row("absolute with backslash", "\\Windows\\win.ini", "win.ini");
    row("network path", "\\\\server\\share\\x.doc", "x.doc");
    row("drive", "C:\\Windows\\system.ini", "system.ini");
    row("drive without separator", "C:x.txt", "x.txt");
    row("dot and empty components", "a/./b//c", "a/b/c");
    // The last component is ".." and cannot name a file, so the one before it is used.
    row("ends in dot-dot", "dir/..", "dir");
    row("three dots is a name", "...", "...");
    row("hidden name", ".profile", ".profile");
    // With no usable component left the result is empty, so a caller must be ready for an empty
    // name.
    row("only dot-dot", "..", "");
    row("only a separator", "/", "");
    row("empty", "", "");
}

void TestFileTransferRules::safeRelativeName()
{
    QFETCH(QString, offered);
    QFETCH(QString, kept);
    const QString result = SafeRelativeName(offered);
    QCOMPARE(result, kept);
    // Whatever comes, the result never climbs nor starts at a root.
    QVERIFY(!result.split(QLatin1Char('/')).contains(QStringLiteral("..")));
    QVERIFY(!result.startsWith(QLatin1Char('/')));
}

// Both separators count here. A path that ends in one has an empty last component, and a path
// without any has an empty folder.
void TestFileTransferRules::lastComponentAndFolder()
{
    QCOMPARE(LastComponent(QStringLiteral("a\\b/c.txt")), QStringLiteral("c.txt"));
    QCOMPARE(LastComponent(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
    QCOMPARE(LastComponent(QStringLiteral("dir/")), QString());
    QCOMPARE(FolderOf(QStringLiteral("/home/ann/(Save all files here)")),
             QStringLiteral("/home/ann"));
    // The path is cut but its backslashes stay, unlike in SafeRelativeName, which turns them into
    // slashes.
    QCOMPARE(FolderOf(QStringLiteral("C:\\dir\\x")), QStringLiteral("C:\\dir"));
    QCOMPARE(FolderOf(QStringLiteral("x")), QString());
}

void TestFileTransferRules::unusedPath()
{
    QSet<QString> taken{QStringLiteral("/d/a.txt"), QStringLiteral("/d/a (2).txt"),
                        QStringLiteral("/d/.rc"), QStringLiteral("/d.x/plain")};
    // The predicate takes the place of the disk, so the numbering can be checked without creating
    // files.
    const auto isTaken = [&taken](const QString& p) { return taken.contains(p); };
    QCOMPARE(UnusedPath(QStringLiteral("/d/b.txt"), isTaken), QStringLiteral("/d/b.txt"));
    // Numbers start at 2 and go before the extension. "a.txt" and "a (2).txt" are both taken, so 3
    // is the first free one.
    QCOMPARE(UnusedPath(QStringLiteral("/d/a.txt"), isTaken), QStringLiteral("/d/a (3).txt"));
    // A dot at the start belongs to the name and begins no extension, so the number goes to the
    // very end.
    QCOMPARE(UnusedPath(QStringLiteral("/d/.rc"), isTaken), QStringLiteral("/d/.rc (2)"));
    // A dot in a folder's name is no extension.
    QCOMPARE(UnusedPath(QStringLiteral("/d.x/plain"), isTaken), QStringLiteral("/d.x/plain (2)"));
}

void TestFileTransferRules::clockText()
{
    QCOMPARE(ClockText(0), QStringLiteral("00:00:00"));
    QCOMPARE(ClockText(3661), QStringLiteral("01:01:01"));
    // 90005 seconds less one day of 86400 leave 3605, which is one hour and five seconds.
    QCOMPARE(ClockText(25 * 3600 + 5), QStringLiteral("01:00:05")); // hours of the day
    // A negative span shows as zero, not as a negative or wrapped time.
    QCOMPARE(ClockText(-3), QStringLiteral("00:00:00"));
}

// Sizes are shown in units of 1024 bytes, rounded. The time text is elapsed / remaining, where
// remaining is elapsed * (size - done) / done, and the rate is done / elapsed.
void TestFileTransferRules::displayTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("texts"); // size, time, rate, status

    const auto st = [](State s) { return int(s); };
    QTest::newRow("waiting") << st(State::Waiting) << qint64(0) << qint64(50) << qint64(0)
                             << qint64(1000) << QStringList{{}, {}, {}, "Waiting..."};
    QTest::newRow("held") << st(State::Held) << qint64(0) << qint64(50) << qint64(0) << qint64(1000)
                          << QStringList{{}, {}, {}, "Waiting..."};
    // A start of 0 means that no block has moved yet. The row is running, so it no longer gets the
    // waiting text, but there are no figures to show either.
    QTest::newRow("running before its first block")
        << st(State::Running) << qint64(0) << qint64(50) << qint64(0) << qint64(1000)
        << QStringList{{}, {}, {}, {}};
    // 51200 / 1024 = 50 after 10 seconds gives 5.00 K/sec, and the equal other half needs 10
    // seconds more.
    QTest::newRow("half way") << st(State::Running) << qint64(100) << qint64(110) << qint64(51200)
                              << qint64(102400)
                              << QStringList{"50 / 100", "00:00:10 / 00:00:10", "5.00 K/sec",
                                             "50 % Completed"};
    // No time has passed, so the rate must not be divided by zero and shows 0.00. The sizes are
    // rounded to the nearest unit: 48.83 becomes 49 and 146.48 becomes 146.
    QTest::newRow("first second") << st(State::Running) << qint64(100) << qint64(100)
                                  << qint64(50000) << qint64(150000)
                                  << QStringList{"49 / 146", "00:00:00 / 00:00:00", "0.00 K/sec",
                                                 "33 % Completed"};
    // 7 * (10 - 3) / 3 = 16.33, of which the whole 16 seconds are kept.
    QTest::newRow("long remaining truncated")
        << st(State::Running) << qint64(100) << qint64(107) << qint64(3) << qint64(10)
        << QStringList{"0 / 0", "00:00:07 / 00:00:16", "0.00 K/sec", "30 % Completed"};
    // With nothing done the remaining time cannot be worked out, as it divides by done, so it
    // shows zero although 60 seconds have passed.
    QTest::newRow("started, nothing done yet")
        << st(State::Running) << qint64(100) << qint64(160) << qint64(0) << qint64(10000)
        << QStringList{"0 / 10", "00:01:00 / 00:00:00", "0.00 K/sec", "0 % Completed"};
    // A size of 0 would divide by zero in the percentage; an empty file counts as complete.
    QTest::newRow("empty file") << st(State::Running) << qint64(100) << qint64(100) << qint64(0)
                                << qint64(0)
                                << QStringList{"0 / 0", "00:00:00 / 00:00:00", "0.00 K/sec",
                                               "100 % Completed"};
    QTest::newRow("finished") << st(State::Finished) << qint64(100) << qint64(104) << qint64(204800)
                              << qint64(204800)
                              << QStringList{"200 / 200", "00:00:04 / 00:00:00", "50.00 K/sec",
                                             "Finished"};
    // A cancelled row still gets its figures: 2 * (4096 - 1024) / 1024 = 6 seconds remaining, and
    // 1 K in 2 seconds is 0.50. Just the status differs from a running row.
    QTest::newRow("cancelled") << st(State::Cancelled) << qint64(100) << qint64(102) << qint64(1024)
                               << qint64(4096)
                               << QStringList{"1 / 4", "00:00:02 / 00:00:06", "0.50 K/sec",
                                              "Cancelled"};
}

void TestFileTransferRules::displayTexts()
{
    QFETCH(int, state);
    QFETCH(qint64, start);
    QFETCH(qint64, now);
    QFETCH(qint64, done);
    QFETCH(qint64, size);
    QFETCH(QStringList, texts);
    DisplayTexts out;
    UpdateDisplayTexts(out, {State(state), start, now, done, size});
    QCOMPARE((QStringList{out.m_strSize, out.m_strTime, out.m_strRate, out.m_strStatus}), texts);
}

void TestFileTransferRules::finalTextsStay()
{
    DisplayTexts texts;
    // The return value tells whether a text changed, so the same input given twice yields true and
    // then false.
    QVERIFY(UpdateDisplayTexts(texts, {State::Running, 100, 101, 10, 20}));
    QVERIFY(!UpdateDisplayTexts(texts, {State::Running, 100, 101, 10, 20})); // nothing new
    QVERIFY(UpdateDisplayTexts(texts, {State::Finished, 100, 102, 20, 20}));
    const DisplayTexts finished = texts;
    // Time goes on, the finished row keeps the figures it ended with.
    QVERIFY(!UpdateDisplayTexts(texts, {State::Finished, 100, 500, 20, 20}));
    // Worked out afresh at 500, the elapsed time would be 00:06:40 instead of 00:00:02.
    QCOMPARE(texts, finished);
    QCOMPARE(texts.m_strStatus, FileTransferText::Finished());
}

// Runs the tests under a QCoreApplication, which is enough as nothing here needs a display.
QTEST_GUILESS_MAIN(TestFileTransferRules)
#include "tst_filetransfer_rules.moc"
