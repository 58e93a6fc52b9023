#pragma once

// The main window's advertising banner: a 120 x 60 picture (animated when it is a GIF) that
// is fetched again every minute from the advertising server, and a click that opens the
// advertiser's page, or the product's home page while no advertisement has been shown.
//
// The advertising server is a local setting ("Advertising/Server", host or host:port), empty
// by default; while it is empty nothing is fetched and the banner shows its default picture
// (<name>.gif in the picture folder) when there is one, and otherwise stays blank. Pictures
// are only decoded and drawn; a reply that does not decode as a picture is dropped.

#include <QtWidgets/qtwidgetsglobal.h>

#include <QByteArray>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QBuffer;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;

class CAniGIF : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 60;
    static constexpr int kFirstFetchMs = 10 * 1000; // before the first pass
    static constexpr int kFetchMs = 60 * 1000;      // before each later pass
    static constexpr qint64 kMaxPictureBytes = 1024 * 1024;
    static constexpr int kMaxPictureWidth = 10 * kWidth;
    static constexpr int kMaxPictureHeight = 10 * kHeight;

    explicit CAniGIF(QWidget* parent = nullptr);
    ~CAniGIF() override;

    // Called once by the main window; starts the fetch cycle.
    void SetNames(const QString& strName, const QString& strPicturePath,
                  const QString& strClickPath);
    // Loads and shows a picture file; false (and the banner unchanged) if it cannot be decoded.
    bool ShowFile(const QString& strFileName);

    // Opens a page; the application routes it to the browser launcher.
    void SetOpenUrl(std::function<void(const QUrl&)> openUrl) { m_openUrl = std::move(openUrl); }
    // Where the default picture is looked for (the working folder unless set) and where the
    // downloaded one is kept (the per-user cache folder unless set).
    void SetPictureFolder(const QString& strFolder) { m_strPictureFolder = strFolder; }
    void SetDownloadFolder(const QString& strFolder) { m_strDownloadFolder = strFolder; }
    void SetHomePage(const QUrl& url) { m_urlHome = url; }
    void SetFetchIntervals(int nFirstMs, int nLaterMs);

    // Hands the HTTP proxy to the advertising component: "host:port", or empty when the host
    // is empty or the port is -1.
    static void SetAdvertisingProxy(const QString& strHost, int nPort);
    static QString AdvertisingProxy();
    static QString AdvertisingServer();

    bool IsDefault() const { return m_bDefault; }
    bool HasPicture() const;
    QString DefaultPicturePath() const;
    QString DownloadedPicturePath() const;
    // The page a click opens now.
    QUrl ClickUrl() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    // A pass of the fetch cycle ended; bShown tells whether a new picture is showing.
    void fetchFinished(bool bShown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Click();
    void ShowDefault();
    void Fetch();
    void OnReplyFinished();
    void EndPass(bool bShown);
    bool ShowBytes(const QByteArray& bytes);
    void ClearPicture();

    QString m_strName;
    QString m_strClickPath;
    QString m_strPicturePath;
    bool m_bDefault = true;

    QString m_strPictureFolder;
    QString m_strDownloadFolder;
    QUrl m_urlHome;
    std::function<void(const QUrl&)> m_openUrl;

    QTimer m_timerFetch;
    int m_nLaterMs = kFetchMs;
    QNetworkAccessManager* m_pNetwork = nullptr; // child, made at the first fetch
    QNetworkReply* m_pReply = nullptr;           // the pass in flight
    QByteArray m_bytesReply;
    QString m_strServer; // of the pass in flight

    std::unique_ptr<QBuffer> m_pBuffer; // what the movie reads
    std::unique_ptr<QMovie> m_pMovie;
};
