// The advertising banner: the empty-server rule, the click rule, the fetch from a local HTTP
// server, replies that are not pictures, and the proxy hand-over.

#include "shell/widgets/AniGIF.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PNG of the given size.
QByteArray Png(int width, int height)
{
    // A new QImage has undefined pixels, so it is filled before use.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to tell it from. The buffer
    // must be open for writing by then.
    image.save(&buffer, "PNG");
    return buffer.data();
}

QByteArray TestGif()
{
    // Found through the environment variable QV_SOURCE_DIR. If the file cannot be opened the
    // result is empty, which initTestCase() turns into a failure before the first test runs.
    QFile file(qEnvironmentVariable("QV_SOURCE_DIR") +
               QStringLiteral("/tests/client/ui/data/banner.gif"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loopback HTTP server that answers every request with one fixed reply and keeps the
// requests it saw.
class FakeAdServer : public QObject
{
public:
    FakeAdServer()
    {
        // No port is given, so the system picks a free one and Address() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces. They are gathered per socket until the blank
                    // line that ends the headers, which is the whole request for a GET, as it has
                    // no body.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n")) {
                        return;
                    }
                    m_requests << m_pending.take(socket);
                    socket->write(m_reply);
                    // Closes only after the written bytes have gone out. The socket deletes itself
                    // later, since the signal that triggers it comes from the socket itself.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void Answer(int status, const QByteArray& body)
    {
        // Takes effect from the next complete request, so a test can change the reply between two
        // fetches. The type is image/gif whatever the body is, so the header gives no hint that a
        // reply is not a picture. Answer(404, "gone") sends a Content-Length of 4.
        m_reply =
            "HTTP/1.1 " + QByteArray::number(status) +
            " X\r\nContent-Type: image/gif\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    const QList<QByteArray>& Requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
};

// Paths begin with a slash and carry no host. The host comes from the Advertising/Server setting.
const QString kPicturePath = QStringLiteral("/search/bms.cgi?group=qvim&x-factor=9");
const QString kClickPath = QStringLiteral("/search/click.cgi?group=qvim&x-factor=9");

} // namespace

// The tests talk to the banner through the settings file and SetNames(), then wait for
// fetchFinished. The server setting has to be in place before the fetch starts.
class AniGIFTest : public QObject
{
    Q_OBJECT

private:
    // One settings folder serves the whole run, while m_folder is new for each test. m_opened
    // records the addresses that clicks would open.
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_folder;
    QList<QUrl> m_opened;

    void SetServer(const QString& strServer)
    {
        // The local QSettings writes its value out when it goes out of scope, at the latest.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvantis"),
                           QStringLiteral("Quorvantis"));
        settings.setValue(QStringLiteral("Advertising/Server"), strServer);
    }

    std::unique_ptr<CAniGIF> MakeBanner()
    {
        auto banner = std::make_unique<CAniGIF>();
        // Neither folder exists at first. WriteDefaultPicture() creates "program" when a test
        // wants a default picture.
        banner->SetPictureFolder(m_folder->filePath(QStringLiteral("program")));
        banner->SetDownloadFolder(m_folder->filePath(QStringLiteral("cache")));
        banner->SetHomePage(QUrl(QStringLiteral("http://home.invalid/")));
        // Clicks end up in m_opened, so no browser is started. The lambda uses this object, which
        // outlives the banner.
        banner->SetOpenUrl([this](const QUrl& url) { m_opened << url; });
        // The first pass starts without delay and the next a minute later. That is beyond the
        // longest wait of ten seconds, so a test can count on a single request.
        banner->SetFetchIntervals(0, 60 * 1000);
        banner->show();
        return banner;
    }

    void WriteDefaultPicture()
    {
        QDir().mkpath(m_folder->filePath(QStringLiteral("program")));
        // The file name is the name given to SetNames(), MainWnd, plus .gif.
        QFile file(m_folder->filePath(QStringLiteral("program/MainWnd.gif")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestGif());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!TestGif().isEmpty());
        // Applies only to QSettings objects made afterwards. This slot runs before the first
        // init(), whose SetServer() makes the first one here, so the user's own settings stay
        // untouched.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    }

    void init()
    {
        // Replacing the folder deletes the old one with its pictures. The server entry has to be
        // emptied by hand because the settings file lasts for the whole run.
        m_folder = std::make_unique<QTemporaryDir>();
        m_opened.clear();
        SetServer(QString());
    }

    void emptyServerFetchesNothing_data()
    {
        QTest::addColumn<bool>("defaultPresent");
        QTest::newRow("default picture present") << true;
        QTest::newRow("no default picture") << false;
    }
    void emptyServerFetchesNothing()
    {
        QFETCH(bool, defaultPresent);
        if (defaultPresent) {
            WriteDefaultPicture();
        }
        auto banner = MakeBanner();
        // The spy is set up before SetNames(), which starts the fetching, so that no pass is
        // missed.
        QSignalSpy passes(banner.get(), &CAniGIF::fetchFinished);
        banner->SetNames(QStringLiteral("MainWnd"), kPicturePath, kClickPath);
        // Checked before any pass has finished and in both rows, so the size does not depend on a
        // picture.
        QCOMPARE(banner->size(), QSize(120, 60));
        QVERIFY(passes.wait());
        // A pass is reported even when there is nothing to fetch; false means that it brought no
        // new advertisement.
        QCOMPARE(passes.at(0).at(0).toBool(), false);
        QCOMPARE(banner->HasPicture(), defaultPresent);
        QVERIFY(banner->IsDefault());
        QVERIFY(!QFile::exists(banner->DownloadedPicturePath()));

        // A click while the default shows opens the home page.
        QTest::mouseClick(banner.get(), Qt::LeftButton, {}, QPoint(60, 30));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://home.invalid/"))});
        // The keyboard must do the same as the mouse: Return on the focused banner makes a second
        // entry.
        banner->setFocus();
        QTest::keyClick(banner.get(), Qt::Key_Return);
        QCOMPARE(m_opened.size(), 2);
    }

    void fetchShowsTheAdvertisementAndClicksGoToTheAdvertiser_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        // Both spellings of the server must lead to the same request and the same click address.
        // In the second, the closing slash must not double the slash that starts the path.
        QTest::newRow("host:port") << QString() << QString();
        QTest::newRow("written as an address") << QStringLiteral("http://") << QStringLiteral("/");
    }
    void fetchShowsTheAdvertisementAndClicksGoToTheAdvertiser()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        FakeAdServer server;
        server.Answer(200, TestGif());
        SetServer(prefix + server.Address() + suffix);
        auto banner = MakeBanner();
        QSignalSpy passes(banner.get(), &CAniGIF::fetchFinished);
        banner->SetNames(QStringLiteral("MainWnd"), kPicturePath, kClickPath);
        QVERIFY(passes.wait(10000));
        QCOMPARE(passes.at(0).at(0).toBool(), true);

        QCOMPARE(server.Requests().size(), 1);
        const QByteArray request = server.Requests().at(0);
        // The request line is compared in full, so the query must arrive unchanged. On failure the
        // request is printed.
        QVERIFY2(request.startsWith("GET " + kPicturePath.toLatin1() + " HTTP/1.1\r\n"),
                 request.constData());
        // The line breaks on both sides make this match a whole header line and not part of a
        // longer one.
        QVERIFY(request.contains("\r\nAccept: text/*,image/*\r\n"));
        QVERIFY(request.contains("\r\nCache-Control: no-cache\r\n"));

        QVERIFY(banner->HasPicture());
        QVERIFY(!banner->IsDefault());
        QFile stored(banner->DownloadedPicturePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The reply is stored byte for byte, under a name with _ad added, which keeps it apart
        // from the default MainWnd.gif.
        QCOMPARE(stored.readAll(), TestGif());
        QVERIFY(stored.fileName().endsWith(QStringLiteral("/MainWnd_ad.gif")));

        QTest::mouseClick(banner.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(m_opened,
                 QList<QUrl>{QUrl(QStringLiteral("http://") + server.Address() + kClickPath)});
    }

    void repliesThatAreNotPicturesAreDropped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The rows fail in different ways: a good status with HTML, a good picture with status
        // 500, no body at all, and a valid PNG that is 5000 pixels wide.
        QTest::newRow("not a picture") << 200 << QByteArray("<html>no advertisement today</html>");
        QTest::newRow("server error with a picture") << 500 << TestGif();
        QTest::newRow("empty") << 200 << QByteArray();
        QTest::newRow("far too wide") << 200 << Png(5000, 10);
    }
    void repliesThatAreNotPicturesAreDropped()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeAdServer server;
        server.Answer(status, body);
        SetServer(server.Address());
        auto banner = MakeBanner();
        QSignalSpy passes(banner.get(), &CAniGIF::fetchFinished);
        banner->SetNames(QStringLiteral("MainWnd"), kPicturePath, kClickPath);
        QVERIFY(passes.wait(10000));
        // Proves that the server was really asked, so the false result comes from the reply and
        // not from a fetch that never happened.
        QCOMPARE(server.Requests().size(), 1);
        QCOMPARE(passes.at(0).at(0).toBool(), false);
        // No default picture was written for this test, so any picture here would have come from
        // the refused reply.
        QVERIFY(!banner->HasPicture());
        QVERIFY(banner->IsDefault());
        QVERIFY(!QFile::exists(banner->DownloadedPicturePath()));
        QCOMPARE(banner->ClickUrl(), QUrl(QStringLiteral("http://home.invalid/")));
    }

    void failedFetchKeepsTheLastAdvertisement()
    {
        FakeAdServer server;
        server.Answer(200, TestGif());
        SetServer(server.Address());
        auto banner = MakeBanner();
        QSignalSpy passes(banner.get(), &CAniGIF::fetchFinished);
        // Replaces the minute set by MakeBanner(), so the second pass follows the first at once.
        banner->SetFetchIntervals(0, 0);
        banner->SetNames(QStringLiteral("MainWnd"), kPicturePath, kClickPath);
        QVERIFY(passes.wait(10000));
        QVERIFY(!banner->IsDefault());
        server.Answer(404, QByteArray("gone"));
        // At least two, because with no delay further passes may finish while this polls. The
        // entry at index 1 is the first one after the good fetch. The long intervals set next hold
        // off further fetches during the checks.
        QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 2, 10000);
        banner->SetFetchIntervals(60 * 1000, 60 * 1000);
        QCOMPARE(passes.at(1).at(0).toBool(), false);
        QVERIFY(banner->HasPicture());
        QVERIFY(!banner->IsDefault());
        QCOMPARE(banner->ClickUrl().path(), QStringLiteral("/search/click.cgi"));
    }

    void proxyHandOver_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("stored");
        // Host and port count only together. With port -1 the stored text is empty, not the host
        // alone, and the same goes for port 80 without a host.
        QTest::newRow("proxy") << QStringLiteral("proxy.example.org") << 8080
                               << QStringLiteral("proxy.example.org:8080");
        QTest::newRow("no port") << QStringLiteral("proxy.example.org") << -1 << QString();
        QTest::newRow("no host") << QString() << 80 << QString();
    }
    void proxyHandOver()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, stored);
        // An older proxy is set first, so an empty result shows that it was cleared and not just
        // never set.
        CAniGIF::SetAdvertisingProxy(QStringLiteral("old.example.org"), 3128);
        CAniGIF::SetAdvertisingProxy(host, port);
        QCOMPARE(CAniGIF::AdvertisingProxy(), stored);
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvantis"),
                           QStringLiteral("Quorvantis"));
        // Read through a separate QSettings, so the value must have reached the settings and not
        // only the class.
        QCOMPARE(settings.value(QStringLiteral("Advertising/Proxy")).toString(), stored);
        // The proxy belongs to the class and not to one banner, so it would outlast this row and
        // could redirect the fetch of a later test.
        CAniGIF::SetAdvertisingProxy(QString(), -1);
    }

    void destroyingTheBannerMidFetchIsSafe()
    {
        // A server that accepts and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        SetServer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        auto banner = MakeBanner();
        banner->SetNames(QStringLiteral("MainWnd"), kPicturePath, kClickPath);
        // Waits until the connection is there, so the banner is destroyed with its request really
        // under way.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 10000);
        banner.reset();
        // Delivers events still queued after the destruction, so a late callback into the deleted
        // banner would show up inside this test.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(AniGIFTest)
#include "AniGIFTest.moc"
