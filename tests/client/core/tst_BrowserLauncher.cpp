// Opening pages: web addresses reach the launcher whole, as one address; anything else does
// not reach it at all.

#include "core/AppInfo.h"
#include "core/BrowserLauncher.h"

#include <QTest>

namespace {

// Checks how a piece of text becomes an address for the system launcher. The recording launcher
// keeps each URL that OpenInBrowser or OpenOnlineHelp hands to it and returns a preset result, so
// no real browser starts. Every test builds its own launcher and then reads the list back, so
// nothing carries over from one row to the next.
struct RecordingLauncher : IBrowserLauncher
{
    QList<QUrl> opened;
    bool result = true;
    bool OpenUrl(const QUrl& url) override
    {
        opened.append(url);
        return result;
    }
};

} // namespace

class TestBrowserLauncher : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "" : not opened

        QTest::newRow("http") << "http://example.org/a?b=1"
                              << "http://example.org/a?b=1";
        QTest::newRow("https, surrounding space") << "  https://example.org/x  "
                                                  << "https://example.org/x";
        // The whole text stays one URL: the spaces become %20 and the backquotes %60, while the
        // semicolon, ampersand and tilde are kept as they are.
        QTest::newRow("shell characters stay in the one address")
            << "http://example.org/;rm -rf ~&x=`id`"
            << "http://example.org/;rm%20-rf%20~&x=%60id%60";
        QTest::newRow("www without scheme") << "www.example.org/page"
                                            << "http://www.example.org/page";
        QTest::newRow("web with port") << "web.example.org:8080/a"
                                       << "http://web.example.org:8080/a";
        QTest::newRow("ftp") << "ftp://files.example.org/f"
                             << "ftp://files.example.org/f";
        QTest::newRow("mailto") << "mailto:ann@example.org"
                                << "mailto:ann@example.org";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("other handler") << "smb://host/share"
                                       << "";
    }

    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        RecordingLauncher launcher;
        OpenInBrowser(launcher, text);
        if (expected.isEmpty()) {
            QVERIFY(launcher.opened.isEmpty());
        } else {
            // A failed QCOMPARE leaves the function, so first() below is not reached with an empty
            // list.
            QCOMPARE(launcher.opened.size(), 1);
            QCOMPARE(launcher.opened.first().toString(QUrl::FullyEncoded), expected);
        }
    }

    void failureIsSilent()
    {
        RecordingLauncher launcher;
        launcher.result = false;
        OpenInBrowser(launcher, QStringLiteral("http://example.org/"));
        // One entry after a reported failure shows that the address was tried once and not again.
        QCOMPARE(launcher.opened.size(), 1);
    }

    void onlineHelpOpensTheHelpPage()
    {
        RecordingLauncher launcher;
        OpenOnlineHelp(launcher);
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(AppInfo::onlineHelpUrl())});
        QVERIFY(AppInfo::onlineHelpUrl().endsWith(QLatin1String("/help_v2.htm")));
    }
};

QTEST_GUILESS_MAIN(TestBrowserLauncher)
#include "tst_BrowserLauncher.moc"
