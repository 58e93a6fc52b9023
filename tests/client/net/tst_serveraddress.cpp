// Server addresses, the guide page parser and the request bytes sent to web and proxy servers.

#include "net/HttpExchange.h"
#include "net/HttpText.h"
#include "net/ServerAddress.h"
#include "net/ServerDiscovery.h"

#include <QTest>

// QFETCH and addColumn pass column values through QVariant, which needs the list type declared as
// a metatype before the tests use it.
Q_DECLARE_METATYPE(ServerList)

class TestServerAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Port 0 is the lowest valid port and -1 the first invalid one; an empty host is invalid
    // whatever the port.
    void fromHostAndPort_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("valid");
        QTest::newRow("usual") << "qv.example" << 1111 << true;
        QTest::newRow("port 0") << "qv.example" << 0 << true;
        QTest::newRow("port -1") << "qv.example" << -1 << false;
        QTest::newRow("no host") << "" << 1111 << false;
    }
    void fromHostAndPort()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, valid);
        const ServerAddress address(host, port);
        QCOMPARE(address.IsValid(), valid);
        // The fields are compared in the invalid rows too: an address with port -1 still holds -1,
        // so being invalid does not clear what was given.
        QCOMPARE(address.m_strHost, host);
        QCOMPARE(address.m_nPort, port);
    }

    // Validity here needs a colon with something after it, not a number: h:x is valid with port 0.
    // Reading the number stops at the first character that is not a digit, so a:12:34 gives 12,
    // and a value beyond int is held at 2147483647. An empty host is accepted in this form, though
    // the constructor with host and port turns it down.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host:port") << "10.1.2.3:1111" << true << "10.1.2.3" << 1111;
        QTest::newRow("first colon splits") << "a:12:34" << true << "a" << 12;
        QTest::newRow("trailing text") << "h:80 junk" << true << "h" << 80;
        QTest::newRow("no digits") << "h:x" << true << "h" << 0;
        QTest::newRow("empty host") << ":99" << true << "" << 99;
        QTest::newRow("huge port held") << "h:99999999999" << true << "h" << 0x7fffffff;
        QTest::newRow("no colon") << "hostonly" << false << "" << 0;
        QTest::newRow("colon last") << "host:" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        const ServerAddress address = ServerAddress::FromText(text);
        QCOMPARE(address.IsValid(), valid);
        // For text that is not valid the host and port columns are only fillers, so the fields are
        // left unchecked.
        if (valid) {
            QCOMPARE(address.m_strHost, host);
            QCOMPARE(address.m_nPort, port);
        }
    }

    void textForm()
    {
        QCOMPARE(ServerAddress(QStringLiteral("qv.example"), 1111).ToString(),
                 QStringLiteral("qv.example:1111"));
        // The CONNECT request ends in two bare line feeds, unlike the web requests below, which
        // use carriage return and line feed.
        QCOMPARE(HttpExchange::ConnectRequestLine(ServerAddress(QStringLiteral("10.0.0.1"), 7)),
                 QByteArray("CONNECT 10.0.0.1:7 HTTP/1.0\n\n"));
    }

    void guidePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<ServerList>("expected");
        const QString head = QStringLiteral("HTTP/1.0 200 OK<HTML><BODY>");
        const QString tail = QStringLiteral("</BODY></HTML>");
        // Builds one complete entry. The rows that need a damaged or unfinished entry write it out
        // by hand instead.
        const auto entry = [](const QString& hostPort) {
            return QStringLiteral("Quorvantis Server = ") + hostPort +
                   QStringLiteral(" - Status OK<BR>");
        };
        QTest::newRow("two entries in page order")
            << head + entry("10.0.0.2:1111") + entry("qv2.example:2222") + tail
            << ServerList{{"10.0.0.2", 1111}, {"qv2.example", 2222}};
        // With no status suffix anywhere on the page, even well formed addresses are not taken.
        QTest::newRow("entries without the suffix")
            << head + "Quorvantis Server = 10.0.0.2:1111<BR>Quorvantis Server = b:2<BR>" + tail
            << ServerList{};
        QTest::newRow("no 200 anywhere")
            << "HTTP/1.0 404 Not Found<HTML>" + entry("a:1") + tail << ServerList{};
        QTest::newRow("bad host:port dropped, good kept")
            << head + entry("nocolon") + entry("colonlast:") + entry("ok:5") + tail
            << ServerList{{"ok", 5}};
        // The first entry has no suffix of its own, but the one after b:2 also serves it. Its text
        // after the colon is "1 down", which reads as port 1.
        QTest::newRow("suffix of a later entry")
            << head + "Quorvantis Server = a:1 down<BR>" + entry("b:2") + tail
            << ServerList{{"a", 1}, {"b", 2}};
        // The limit is 255 characters: the host of 256 is dropped and the next entry is still
        // read.
        QTest::newRow("host too long for any resolver")
            << head + entry(QString(256, 'h') + ":1") + entry(QString(255, 'h') + ":2") + tail
            << ServerList{{QString(255, 'h'), 2}};
        // Each marker's entry runs to the one colon near the end; only the last few hosts are
        // short enough to keep.
        ServerList lastFew;
        // A marker is 20 characters and its x makes 21, so a host with 12 later markers inside it
        // has 1 + 12 * 21 = 253 characters and is kept. One with 13 would have 274, over the limit
        // of 255. That leaves thirteen hosts, longest first, in page order.
        for (int later = 12; later >= 0; --later)
            lastFew.append({"x" + QStringLiteral("Quorvantis Server = x").repeated(later), 3});
        QTest::newRow("many markers, one suffix at the end")
            << head + QStringLiteral("Quorvantis Server = x").repeated(20000) + ":3 - Status OK" +
                   tail
            << lastFew;
        // Every marker has its suffix here, but without a colon no host and port can be split, so
        // nothing is listed.
        QTest::newRow("many markers, no colon")
            << head + QStringLiteral("Quorvantis Server = x - Status OK").repeated(20000) + tail
            << ServerList{};
        QTest::newRow("empty") << QString() << ServerList{};
    }
    void guidePage()
    {
        QFETCH(QString, page);
        QFETCH(ServerList, expected);
        QCOMPARE(HttpText::ParseGuidePage(page), expected);
    }

    // The code has to stand right after the HTTP version. A 200 further along, as in the 403 row,
    // does not count, and neither does one behind another protocol name. A carriage return left at
    // the end of the line does no harm.
    void statusLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << QByteArray("HTTP/1.0 200 Connection established\r") << true;
        QTest::newRow("200 no reason") << QByteArray("HTTP/1.1 200") << true;
        QTest::newRow("407") << QByteArray("HTTP/1.0 407 Proxy Authentication Required") << false;
        QTest::newRow("200 in reason") << QByteArray("HTTP/1.0 403 200 reasons") << false;
        QTest::newRow("not http") << QByteArray("Quorvantis/2.0 200") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void statusLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, ok);
        QCOMPARE(HttpText::IsStatus200(line), ok);
    }

    void requestBytes()
    {
        ConnectionSettings settings;
        settings.m_strPublicHost = QStringLiteral("www.qv.example");
        settings.m_nWebPort = 80;
        // The guide request names the full URL while the probe below asks for the bare path. Port
        // 80 is left out of the URL.
        QCOMPARE(HttpExchange::GuideRequest(settings),
                 QByteArray("GET http://www.qv.example/guide_v2.html HTTP/1.0\r\n"
                            "Pragma: no-cache\r\nHost: www.qv.example\r\n\r\n"));
        QCOMPARE(HttpExchange::ProbeRequest(settings),
                 QByteArray("GET / HTTP/1.0\r\nPragma: no-cache\r\nHost: www.qv.example\r\n\r\n"));
        settings.m_nWebPort = 8080; // a web host on another port is named with it
        // Only the request line is compared for this port, so the Host header is not pinned down
        // by this check.
        QVERIFY(HttpExchange::GuideRequest(settings).startsWith(
            "GET http://www.qv.example:8080/guide_v2.html HTTP/1.0\r\n"));
    }

    void configuredServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<ServerList>("expected");
        QTest::newRow("port left at -1") << "qv.example" << -1 << ServerList{};
        QTest::newRow("no host") << "" << 1111 << ServerList{};
        QTest::newRow("host and port") << "qv.example" << 4444 << ServerList{{"qv.example", 4444}};
    }
    void configuredServer()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(ServerList, expected);
        ConnectionSettings settings;
        // With the public servers turned off, the answer comes from the two default server
        // settings alone.
        settings.m_nUsePublic = 0;
        settings.m_strDefaultServer = host;
        settings.m_nDefaultServerPort = port;
        // The list starts with an old entry to show that Discover replaces the content, also when
        // it finds no server and the list must end up empty.
        ServerList list{{"stale", 1}};
        const auto first = CServerDiscovery::Discover(settings, list);
        QCOMPARE(list, expected);
        // The returned address and the list have to agree: no value when the list is empty,
        // otherwise the first entry.
        QCOMPARE(first.has_value(), !expected.isEmpty());
        if (first)
            QCOMPARE(*first, expected.first());
    }

    // A dotted address passes through unchanged and localhost becomes its IPv4 loopback address.
    void proxyName()
    {
        QCOMPARE(HttpExchange::ResolveProxyName(QStringLiteral("127.0.0.1")),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(HttpExchange::ResolveProxyName(QStringLiteral("localhost")),
                 QStringLiteral("127.0.0.1"));
        // A name the resolver does not know is used as it stands.
        QCOMPARE(HttpExchange::ResolveProxyName(QStringLiteral("no-such-proxy.invalid")),
                 QStringLiteral("no-such-proxy.invalid"));
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
