// The command line: the options, their values, and what is refused.

#include "app/CommandLine.h"

#include <QDir>
#include <QTest>

using CommandLine::Action;

// QtTest runs parse and languageOption once for each row of the function of the same name ending
// in _data; a row's values must follow the order of the addColumn calls.
class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        // The action travels as an int, a type that test columns know without registering the
        // enum.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("profile");
        const int run = int(Action::Run);
        const int fail = int(Action::Fail);
        // An empty host tells parse() that no server is expected. In rows that do not end in Run,
        // the host, port and profile columns are fillers that are not compared.
        const QString none;
        QTest::newRow("nothing") << QStringList{} << run << none << 0 << none;
        QTest::newRow("server with port")
            << QStringList{"--server", "localhost:25111"} << run << "localhost" << 25111 << none;
        // With no port given, the default that parse() hands to Parse, 1111, must come back.
        QTest::newRow("server without port")
            << QStringList{"--server", "qv.example"} << run << "qv.example" << 1111 << none;
        QTest::newRow("server=") << QStringList{"--server=10.0.0.2:2"} << run << "10.0.0.2" << 2
                                 << none;
        // The trailing slash is dropped, so one directory has one spelling.
        QTest::newRow("profile") << QStringList{"--profile", "/tmp/qv-b/"} << run << none << 0
                                 << "/tmp/qv-b";
        // A relative directory is resolved against the current one, so the expected value is
        // worked out at run time.
        QTest::newRow("relative profile")
            << QStringList{"--profile", "b"} << run << none << 0 << QDir::current().filePath("b");
        QTest::newRow("both") << QStringList{"--profile", "/p", "--server", "h:9"} << run << "h"
                              << 9 << "/p";
        // Options of Qt itself, when they were not taken off the line already.
        QTest::newRow("qt's -platform is not -p -l -a ...")
            << QStringList{"-platform", "offscreen"} << fail << none << 0 << none;
        // Valid ports run from 1 to 65535; this row and the next are the nearest values outside.
        QTest::newRow("port 0") << QStringList{"--server", "h:0"} << fail << none << 0 << none;
        QTest::newRow("port too big")
            << QStringList{"--server", "h:65536"} << fail << none << 0 << none;
        QTest::newRow("port not a number")
            << QStringList{"--server", "h:12a"} << fail << none << 0 << none;
        // QString::toInt would read "+12" as 12, so converting the text is not enough to refuse
        // it.
        QTest::newRow("signed port") << QStringList{"--server", "h:+12"} << fail << none << 0
                                     << none;
        QTest::newRow("empty port") << QStringList{"--server", "h:"} << fail << none << 0 << none;
        QTest::newRow("no host") << QStringList{"--server", ":1111"} << fail << none << 0 << none;
        // Two colons leave it open where the host ends, so the text is refused and not split at a
        // guess.
        QTest::newRow("two colons")
            << QStringList{"--server", "a:b:1111"} << fail << none << 0 << none;
        QTest::newRow("space in host")
            << QStringList{"--server", "a b:1"} << fail << none << 0 << none;
        QTest::newRow("server without value") << QStringList{"--server"} << fail << none << 0
                                              << none;
        QTest::newRow("empty profile")
            << QStringList{"--profile", ""} << fail << none << 0 << none;
        QTest::newRow("unknown option") << QStringList{"--sever", "h"} << fail << none << 0
                                        << none;
        QTest::newRow("stray argument") << QStringList{"h:1"} << fail << none << 0 << none;
        QTest::newRow("help") << QStringList{"--help"} << int(Action::ShowHelp) << none << 0
                              << none;
        // The unknown option comes first, so this row fails if parsing stops at the first mistake.
        QTest::newRow("-h wins over a mistake")
            << QStringList{"--bogus", "-h"} << int(Action::ShowHelp) << none << 0 << none;
        QTest::newRow("version") << QStringList{"--version"} << int(Action::ShowVersion) << none
                                 << 0 << none;
        QTest::newRow("-v") << QStringList{"-v"} << int(Action::ShowVersion) << none << 0 << none;
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, profile);
        // The program's name goes first, as in argv, so the rows hold just what a user would type.
        const CommandLine::Result r =
            CommandLine::Parse(QStringList{QStringLiteral("quorvantis")} + args, 1111);
        QCOMPARE(int(r.action), action);
        // Help, version and failure each have to bring a text to show; the options are not looked
        // at for them.
        if (r.action != Action::Run) {
            QVERIFY(!r.text.isEmpty());
            return;
        }
        // Checks both ways: a server must be there when the row names a host and absent when it
        // does not. Host and port are compared in the first case only.
        QCOMPARE(r.options.server.IsValid(), !host.isEmpty());
        if (!host.isEmpty()) {
            QCOMPARE(r.options.server.m_strHost, host);
            QCOMPARE(r.options.server.m_nPort, port);
        }
        QCOMPARE(r.options.profileDir, profile);
    }

    // The language is taken even from a line with a mistake: the mistake is told in it.
    void languageOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << QStringList{} << int(Action::Run) << QString();
        QTest::newRow("pseudo") << QStringList{"--lang", "pseudo"} << int(Action::Run) << "pseudo";
        // Spaces around the value are trimmed: "--lang= pt_BR " gives "pt_BR".
        QTest::newRow("locale=") << QStringList{"--lang= pt_BR "} << int(Action::Run) << "pt_BR";
        // The mistake stands before --lang, so the language must be found even after parsing has
        // met an error.
        QTest::newRow("with a mistake")
            << QStringList{"--bogus", "--lang", "de"} << int(Action::Fail) << "de";
        QTest::newRow("with help") << QStringList{"--lang", "de", "--help"}
                                   << int(Action::ShowHelp) << "de";
    }
    void languageOption()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, language);
        const CommandLine::Result r =
            CommandLine::Parse(QStringList{QStringLiteral("quorvantis")} + args, 1111);
        // Unlike parse(), this does not stop at a result other than Run, since the language has to
        // be right for failures and help as well.
        QCOMPARE(int(r.action), action);
        QCOMPARE(r.options.language, language);
    }

    void helpNamesEveryOption()
    {
        const QString help =
            CommandLine::Parse({QStringLiteral("quorvantis"), QStringLiteral("--help")}, 1111).text;
        // The list is kept by hand: a new option is checked only once it is added here.
        for (const char* option : {"--help", "--version", "--server", "--profile", "--lang"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        const QString version =
            CommandLine::Parse({QStringLiteral("quorvantis"), QStringLiteral("--version")}, 1111)
                .text;
        // The whole text is compared, line end included, so a new version number has to be entered
        // here too.
        QCOMPARE(version, QStringLiteral("Quorvantis 3.00\n"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
