/*
 * Shows an animated picture, replaces it from time to time over HTTP and opens an address when
 * clicked. SetNames shows the default picture and starts the timer; Fetch begins a pass,
 * OnReplyFinished judges the reply, and EndPass arms the timer for the next pass. m_bDefault
 * records whether the default state is in force and so decides where a click leads. Server and
 * proxy are read from the settings at each use, so a change needs no restart.
 */
#include "shell/widgets/AniGIF.h"

#include "core/AppInfo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcBanner, "qv.banner", QtWarningMsg)

namespace {

// The advertising component's own section of the per-user settings.
constexpr char kGroup[] = "Advertising";
constexpr char kKeyServer[] = "Server";
constexpr char kKeyProxy[] = "Proxy";

// Each caller gets its own short-lived object with the group already open; a changed value is
// written out at the latest when that object is destroyed.
std::unique_ptr<QSettings> OpenSettings()
{
    auto settings =
        std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                    QStringLiteral("Quorvantis"), QStringLiteral("Quorvantis"));
    settings->beginGroup(QLatin1String(kGroup));
    return settings;
}

// Nothing is inserted between server and path, so strPath must bring its own leading '/'. With
// such a path an empty server leaves no host and yields an invalid URL, which callers test for.
QUrl HttpUrl(const QString& strServer, const QString& strPath)
{
    QUrl url(QStringLiteral("http://") + strServer + strPath);
    if (!url.isValid() || url.host().isEmpty()) {
        return {};
    }
    return url;
}

QUrl DefaultHomePage()
{
    const int port = AppInfo::webPort();
    QString host = AppInfo::publicHost();
    // Port 80 is HTTP's default and is left out; port 8080 would give "host:8080".
    if (port != 80) {
        host += QLatin1Char(':') + QString::number(port);
    }
    return QUrl(QStringLiteral("http://") + host + QLatin1Char('/'));
}

// A picture is taken only if it decodes and is of a sensible size for the banner, so a small
// download cannot unpack into a huge image.
bool Decodes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        return false;
    }
    // The size is asked for before read() decodes the image, so an oversized picture is refused
    // without unpacking it. A picture whose size the reader cannot tell is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > CAniGIF::kMaxPictureWidth ||
        size.height() > CAniGIF::kMaxPictureHeight) {
        return false;
    }
    return !reader.read().isNull();
}

QByteArray ReadPictureFile(const QString& strFileName)
{
    QFile file(strFileName);
    // A missing and an oversized file both give empty bytes, which ShowBytes rejects.
    if (!file.open(QIODevice::ReadOnly) || file.size() > CAniGIF::kMaxPictureBytes) {
        return {};
    }
    return file.readAll();
}

} // namespace

CAniGIF::CAniGIF(QWidget* parent) : QWidget(parent), m_urlHome(DefaultHomePage())
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(tr("Advertisement"));
    // Single-shot, so passes never pile up; EndPass has to start it again each time.
    m_timerFetch.setSingleShot(true);
    m_timerFetch.setInterval(kFirstFetchMs);
    connect(&m_timerFetch, &QTimer::timeout, this, &CAniGIF::Fetch);
}

CAniGIF::~CAniGIF()
{
    if (m_pReply) {
        // abort() can emit finished at once; disconnecting first keeps OnReplyFinished from
        // running on an object being destroyed.
        m_pReply->disconnect(this);
        m_pReply->abort();
    }
}

void CAniGIF::SetNames(const QString& strName, const QString& strPicturePath,
                       const QString& strClickPath)
{
    m_strName = strName;
    m_strPicturePath = strPicturePath;
    m_strClickPath = strClickPath;
    ShowDefault();
    if (!m_strName.isEmpty()) {
        m_timerFetch.start();
    }
}

// A fetch already pending is restarted with nFirstMs, even if it was waiting out a later interval.
void CAniGIF::SetFetchIntervals(int nFirstMs, int nLaterMs)
{
    m_timerFetch.setInterval(nFirstMs);
    m_nLaterMs = nLaterMs;
    if (m_timerFetch.isActive()) {
        m_timerFetch.start();
    }
}

QString CAniGIF::DefaultPicturePath() const
{
    const QDir folder(m_strPictureFolder.isEmpty() ? QDir::currentPath() : m_strPictureFolder);
    return folder.filePath(m_strName + QStringLiteral(".gif"));
}

QString CAniGIF::DownloadedPicturePath() const
{
    const QString folder = m_strDownloadFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                               : m_strDownloadFolder;
    // The "_ad" suffix keeps a download from overwriting the default picture when both folders are
    // the same.
    return QDir(folder).filePath(m_strName + QStringLiteral("_ad.gif"));
}

// Stored as one string, "proxy" and 8080 becoming "proxy:8080". An empty host or port -1 stores an
// empty string, which Fetch takes as a direct connection.
void CAniGIF::SetAdvertisingProxy(const QString& strHost, int nPort)
{
    const QString value = strHost.isEmpty() || nPort == -1
                              ? QString()
                              : QString::asprintf("%s:%d", qUtf8Printable(strHost), nPort);
    OpenSettings()->setValue(QLatin1String(kKeyProxy), value);
}

QString CAniGIF::AdvertisingProxy()
{
    return OpenSettings()->value(QLatin1String(kKeyProxy)).toString();
}

QString CAniGIF::AdvertisingServer()
{
    // A host, or host:port; an address written with its "http://" is taken as well.
    QString server = OpenSettings()->value(QLatin1String(kKeyServer)).toString().trimmed();
    if (server.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
        server = server.mid(7);
    }
    while (server.endsWith(QLatin1Char('/'))) {
        server.chop(1);
    }
    return server;
}

bool CAniGIF::HasPicture() const
{
    return m_pMovie != nullptr;
}

// Leads to the advertiser only while a downloaded picture counts as showing and a server is set;
// otherwise to the home page.
QUrl CAniGIF::ClickUrl() const
{
    if (!m_bDefault) {
        const QUrl advertiser = HttpUrl(AdvertisingServer(), m_strClickPath);
        if (advertiser.isValid()) {
            return advertiser;
        }
    }
    return m_urlHome;
}

void CAniGIF::Click()
{
    const QUrl url = ClickUrl();
    if (m_openUrl && url.isValid()) {
        m_openUrl(url);
    }
}

void CAniGIF::ShowDefault()
{
    if (!ShowFile(DefaultPicturePath())) {
        ClearPicture();
    }
    // Set even when no default file could be shown, so an empty banner also leads to the home
    // page.
    m_bDefault = true;
}

bool CAniGIF::ShowFile(const QString& strFileName)
{
    return ShowBytes(ReadPictureFile(strFileName));
}

// The current picture is replaced only after the new one has passed every check; on false it keeps
// playing.
bool CAniGIF::ShowBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !Decodes(bytes)) {
        return false;
    }
    // QMovie reads from the buffer but does not own it, so the buffer must outlive the movie.
    // Declared first, it is also destroyed last on an early return.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto movie = std::make_unique<QMovie>(buffer.get());
    if (!movie->isValid()) {
        return false;
    }
    connect(movie.get(), &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    ClearPicture();
    m_pBuffer = std::move(buffer);
    m_pMovie = std::move(movie);
    m_pMovie->start();
    // Paused after start(), because setPaused has no effect on a movie that is not running;
    // showEvent then resumes it.
    if (!isVisible()) {
        m_pMovie->setPaused(true);
    }
    update();
    return true;
}

void CAniGIF::ClearPicture()
{
    // The movie goes first, since it still points at the buffer.
    m_pMovie.reset();
    m_pBuffer.reset();
    update();
}

void CAniGIF::Fetch()
{
    if (m_pReply) {
        return; // a pass is still running; its end schedules the next one
    }
    const QString server = AdvertisingServer();
    const QUrl url = HttpUrl(server, m_strPicturePath);
    if (server.isEmpty() || !url.isValid()) {
        // No advertising server: nothing is fetched; look again at the next pass.
        EndPass(false);
        return;
    }
    if (!m_pNetwork) {
        m_pNetwork = new QNetworkAccessManager(this);
    }
    const QString proxy = AdvertisingProxy();
    // Splits at the last colon. Position 0 or no colon means no usable proxy, and NoProxy then
    // also overrides any application-wide proxy.
    const qsizetype colon = proxy.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        m_pNetwork->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.left(colon),
                                           quint16(proxy.mid(colon + 1).toUInt())));
    } else {
        m_pNetwork->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/*,image/*");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Together with the headers above this bypasses both Qt's cache and those on the way, so each
    // pass asks the server anew.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A stalled transfer ends in finished with an error. Without the limit m_pReply could stay set
    // and Fetch would return early on each later call.
    request.setTransferTimeout(30 * 1000);

    m_strServer = server;
    m_bytesReply.clear();
    m_pReply = m_pNetwork->get(request);
    connect(m_pReply, &QNetworkReply::readyRead, this, [this] {
        m_bytesReply += m_pReply->readAll();
        // Checked as data arrives, so an oversized body is cut off early instead of being
        // collected whole.
        if (m_bytesReply.size() > kMaxPictureBytes) {
            qCDebug(lcBanner) << "advertisement larger than" << kMaxPictureBytes
                              << "bytes; dropped";
            // May run OnReplyFinished at once, which sets m_pReply to null; nothing after this may
            // use it.
            m_pReply->abort();
        }
    });
    connect(m_pReply, &QNetworkReply::finished, this, &CAniGIF::OnReplyFinished);
}

void CAniGIF::OnReplyFinished()
{
    QNetworkReply* reply = m_pReply;
    // Cleared first so the next Fetch can start. The reply is deleted later because its own signal
    // is still being delivered.
    m_pReply = nullptr;
    reply->deleteLater();
    // After an oversize abort the bytes stay above the limit, which makes bArrived false below.
    if (m_bytesReply.size() <= kMaxPictureBytes) {
        m_bytesReply += reply->readAll();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool bArrived = reply->error() == QNetworkReply::NoError && status >= 200 &&
                          status < 300 && m_bytesReply.size() <= kMaxPictureBytes &&
                          Decodes(m_bytesReply);
    QByteArray bytes;
    // Empties the member at once, while the local copy serves saving and showing.
    std::swap(bytes, m_bytesReply);

    if (bArrived) {
        QDir().mkpath(QFileInfo(DownloadedPicturePath()).absolutePath());
        // QSaveFile replaces the old file only on commit, so a failed write leaves the last good
        // picture. Such a failure is just logged, since the new picture is shown from memory.
        QSaveFile file(DownloadedPicturePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            qCDebug(lcBanner) << "could not keep the advertisement in" << file.fileName();
        }
        // Can still fail if QMovie cannot play what QImageReader decoded; the earlier picture and
        // m_bDefault then stay unchanged.
        const bool bShown = ShowBytes(bytes);
        if (bShown) {
            m_bDefault = false;
        }
        EndPass(bShown);
        return;
    }

    qCDebug(lcBanner) << "advertisement fetch failed:" << reply->errorString() << status;
    // The last picture that arrived keeps showing (and clicks keep going to the advertiser);
    // with none at all, the default picture shows and clicks go to the home page.
    if (ShowFile(DownloadedPicturePath())) {
        m_bDefault = false;
    } else {
        ShowDefault();
    }
    EndPass(false);
}

// Passes without a server or with a failed reply end here too, so fetching goes on. The timer is
// armed before the signal, so receivers find the next pass already scheduled.
void CAniGIF::EndPass(bool bShown)
{
    m_timerFetch.start(m_nLaterMs);
    emit fetchFinished(bShown);
}

void CAniGIF::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_pMovie) {
        const QPixmap frame = m_pMovie->currentPixmap();
        if (!frame.isNull()) {
            QSize size = frame.size();
            // Pictures are shrunk to fit but never enlarged, then centred. In a widget of 120 by
            // 60, a picture of 240 by 60 becomes 120 by 30 and starts at y 15.
            if (size.width() > width() || size.height() > height()) {
                size.scale(this->size(), Qt::KeepAspectRatio);
            }
            const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                               size);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(target, frame);
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // drawRect's outline reaches one pixel beyond the given width and height, hence the -1 to
        // keep it inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CAniGIF::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the widget does not count as a click, so the user can still drag away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CAniGIF::keyPressEvent(QKeyEvent* event)
{
    // The widget takes focus by Tab only, and these keys do what the mouse click does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CAniGIF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pMovie) {
        m_pMovie->setPaused(false);
    }
}

void CAniGIF::hideEvent(QHideEvent* event)
{
    // No animation while nobody sees it.
    if (m_pMovie) {
        m_pMovie->setPaused(true);
    }
    QWidget::hideEvent(event);
}
