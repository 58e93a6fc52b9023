#include "ui/ImageButton.h"

#include "ui/IconStore.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

namespace {

QPixmap ReadPicture(const QString& strName, const QSize& size)
{
    const QString file = CImageButton::ResolveImageFile(strName);
    if (file.isEmpty()) {
        return {};
    }
    QImageReader reader(file);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Scalable pictures are rendered at the size they are drawn at, so they stay sharp.
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(size * ratio);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(qreal(image.width()) / qMax(1, size.width()));
    return pixmap;
}

} // namespace

QString CImageButton::ResolveImageFile(const QString& strName)
{
    if (strName.isEmpty()) {
        return {};
    }
    static const char* const kExtensions[] = {"", ".png", ".bmp", ".gif", ".svg"};
    for (const char* extension : kExtensions) {
        const QFileInfo info(strName + QLatin1String(extension));
        if (info.isFile()) {
            return info.filePath();
        }
    }
    CIconStore::EnsureResources();
    const QString own =
        QStringLiteral(":/icons/") + QFileInfo(strName).fileName() + QStringLiteral(".svg");
    return QFileInfo::exists(own) ? own : QString();
}

bool CImageButton::SetImages(const QString& strNormal, const QString& strPressed,
                             const QString& strOver, int nWidth, int nHeight)
{
    m_size = QSize(nWidth, nHeight);
    m_pixNormal = ReadPicture(strNormal, m_size);
    m_pixPressed = ReadPicture(strPressed, m_size);
    m_pixOver = ReadPicture(strOver, m_size);
    updateGeometry();
    update();
    return !m_pixNormal.isNull() && !m_pixPressed.isNull() && !m_pixOver.isNull();
}

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap& picture = IsPressed() ? m_pixPressed : IsHover() ? m_pixOver : m_pixNormal;
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    if (!picture.isNull()) {
        painter.drawPixmap(QRect(QPoint(0, 0), m_size), picture);
    }
    painter.setOpacity(1.0);
    DrawFocusFrame(painter);
}
