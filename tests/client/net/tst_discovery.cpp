// Discovery against scripted web and proxy servers on loopback: the public probe, the guide
// page, both through a proxy, and the bounds on silent peers.

#include "FakeServer.h"
#include "net/HttpExchange.h"
#include "net/ServerDiscovery.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(ServerList)

namespace {

const QByteArray kGuidePage = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                              "<HTML><BODY>\r\n"
                              "Quorvantis Server = 10.9.8.7:1111 - Status OK<BR>\r\n"
                              "Quorvantis Server = qv2.example:2222 - Status OK<BR>\r\n"
                              "</BODY></HTML>\r\n";

const ServerList kGuideServers{{"10.9.8.7", 1111}, {"qv2.example", 2222}};

} // namespace

class TestDiscovery : public QObject
{
    Q_OBJECT
private:
    FakeServer m_server;
    FakeServer m_silent; // a web server that reads requests and never answers

    // Probe refused, guide page on the silent server, its reply awaited for replyMs.
    ConnectionSettings SilentWeb(int replyMs) const
    {
        ConnectionSettings settings = Settings();
        settings.m_nWebPort = m_silent.Port();
        settings.m_nReplyTimeoutMs = replyMs;
        return settings;
    }

    // Public host on loopback; nothing listens on the public or web port unless a test says so.
    ConnectionSettings Settings() const
    {
        ConnectionSettings settings;
        settings.m_strPublicHost = m_server.Host();
        settings.m_nPublicPort = FakeServer::RefusingPort();
        settings.m_nWebPort = FakeServer::RefusingPort();
        settings.m_nConnectTimeoutMs = 3000;
        settings.m_nReplyTimeoutMs = 3000;
        settings.m_nLineTimeoutMs = 3000;
        return settings;
    }
    ConnectionSettings ThroughProxy() const
    {
        ConnectionSettings settings = Settings();
        settings.m_strPublicHost = QStringLiteral("www.qv.example"); // only the proxy resolves it
        settings.m_nPublicPort = 1111;
        settings.m_nWebPort = 80;
        settings.m_nUseProxy = 1;
        settings.m_strProxy = m_server.Host();
        settings.m_nProxyPort = m_server.Port();
        return settings;
    }
    ServerList Run(const ConnectionSettings& settings)
    {
        CServerDiscovery discovery;
        QSignalSpy spy(&discovery, &CServerDiscovery::finished);
        discovery.Start(settings);
        if (!spy.wait(20000))
            return {{"no result", -2}};
        return spy.takeFirst().at(0).value<ServerList>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<ServerList>();
        QVERIFY(m_server.Listen());
        QVERIFY(m_silent.Listen());
        m_silent.SetHttpSilent(true);
    }

    void reachablePublicServerIsTheOnlyEntry()
    {
        ConnectionSettings settings = Settings();
        settings.m_nPublicPort = m_server.Port();
        m_server.SetGetReply(kGuidePage);
        QCOMPARE(Run(settings), (ServerList{{m_server.Host(), m_server.Port()}}));
        QVERIFY(m_server.HttpRequests().isEmpty()); // the guide page was not fetched
    }

    void guidePageWhenProbeFails()
    {
        ConnectionSettings settings = Settings();
        settings.m_nWebPort = m_server.Port();
        m_server.SetGetReply(kGuidePage);
        const int before = int(m_server.HttpRequests().size());
        QCOMPARE(Run(settings), kGuideServers);
        QCOMPARE(m_server.HttpRequests().mid(before),
                 QList<QByteArray>{HttpExchange::GuideRequest(settings)});
    }

    void fixedServerIsTakenWithoutAsking()
    {
        // Public server, guide page and proxy all on the fake server: none of them is asked.
        FakeServer web;
        QVERIFY(web.Listen());
        web.SetGetReply(kGuidePage);
        ConnectionSettings settings = Settings();
        settings.m_nPublicPort = web.Port();
        settings.m_nWebPort = web.Port();
        settings.m_nUseProxy = 1;
        settings.m_strProxy = web.Host();
        settings.m_nProxyPort = web.Port();
        settings.m_fixedServer = ServerAddress(QStringLiteral("qv.example"), 25111);
        QCOMPARE(Run(settings), (ServerList{{"qv.example", 25111}}));
        QCOMPARE(web.ConnectionCount(), 0);
    }

    void nothingWhenNeitherAnswers() { QCOMPARE(Run(Settings()), ServerList{}); }

    void probeThroughProxy()
    {
        const ConnectionSettings settings = ThroughProxy();
        m_server.AddGetReply("HTTP/1.0 200 OK\r\n\r\n<HTML>hello</HTML>\r\n");
        const int before = int(m_server.HttpRequests().size());
        QCOMPARE(Run(settings), (ServerList{{"www.qv.example", 1111}}));
        QCOMPARE(m_server.HttpRequests().mid(before),
                 QList<QByteArray>{HttpExchange::ProbeRequest(settings)});
    }

    void guidePageThroughProxyWhenProbeFails()
    {
        const ConnectionSettings settings = ThroughProxy();
        m_server.AddGetReply("HTTP/1.0 502 Bad Gateway\r\n\r\n<HTML>no</HTML>\r\n");
        m_server.AddGetReply(kGuidePage);
        const int before = int(m_server.HttpRequests().size());
        QCOMPARE(Run(settings), kGuideServers);
        QCOMPARE(m_server.HttpRequests().mid(before),
                 (QList<QByteArray>{HttpExchange::ProbeRequest(settings),
                                    HttpExchange::GuideRequest(settings)}));
    }

    void silentWebServerIsBounded()
    {
        const int before = int(m_silent.HttpRequests().size());
        QCOMPARE(Run(SilentWeb(300)), ServerList{});
        QCOMPARE(m_silent.HttpRequests().size(), before + 1);
    }

    void destroyingStopsARunUnderWay()
    {
        const int before = int(m_silent.HttpRequests().size());
        auto discovery = std::make_unique<CServerDiscovery>();
        QSignalSpy spy(discovery.get(), &CServerDiscovery::finished);
        discovery->Start(SilentWeb(600000)); // far beyond this test: only giving up ends it
        QVERIFY(m_silent.WaitForHttpRequests(before + 1));
        discovery.reset();
        QTRY_COMPARE(m_silent.OpenConnectionCount(), 0); // the worker let go of the connection
        QCOMPARE(spy.size(), 0);
    }

    void laterStartSupersedesEarlier()
    {
        const ConnectionSettings slow = SilentWeb(500);
        ConnectionSettings configured;
        configured.m_nUsePublic = 0;
        configured.m_strDefaultServer = QStringLiteral("mine.example");
        configured.m_nDefaultServerPort = 7;

        // The quick run ends first but was superseded: only the slow run's result arrives.
        CServerDiscovery discovery;
        QSignalSpy spy(&discovery, &CServerDiscovery::finished);
        discovery.Start(configured);
        discovery.Start(slow);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<ServerList>(), ServerList{});
        QVERIFY(!discovery.IsRunning());
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
