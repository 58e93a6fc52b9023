/*
 * SetImages turns three names into file paths and pictures, and paintEvent picks one picture by
 * the state the base class tracks. The paths are kept beside the pictures so that painting at
 * another pixel ratio can read them again. m_files, m_pictures and the Picture values share one
 * order (normal, pressed, over), which must not change in one place alone.
 */
#include "ui/ImageButton.h"

#include "ui/IconStore.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {

QPixmap ReadPicture(const QString& file, const QSize& size, qreal ratio)
{
    if (file.isEmpty()) {
        return {};
    }
    QImageReader reader(file);
    // Scalable pictures are rendered at the size they are drawn at, so they stay sharp.
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(size * ratio);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio follows from the width really read: an image 48 pixels wide for a 32-wide button
    // gets 1.5, whatever ratio was asked for. qMax avoids a division by zero.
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
    // Only the last part of the name counts here: "pics/ok" becomes ":/icons/ok.svg".
    const QString own =
        QStringLiteral(":/icons/") + QFileInfo(strName).fileName() + QStringLiteral(".svg");
    return QFileInfo::exists(own) ? own : QString();
}

bool CImageButton::SetImages(const QString& strNormal, const QString& strPressed,
                             const QString& strOver, int nWidth, int nHeight)
{
    // ReadPictures works from m_size and m_files, so both are set before it runs.
    m_size = QSize(nWidth, nHeight);
    m_files = {ResolveImageFile(strNormal), ResolveImageFile(strPressed),
               ResolveImageFile(strOver)};
    ReadPictures(qApp ? qApp->devicePixelRatio() : 1.0);
    updateGeometry();
    update();
    return std::none_of(m_pictures.begin(), m_pictures.end(),
                        [](const QPixmap& picture) { return picture.isNull(); });
}

void CImageButton::ReadPictures(qreal ratio)
{
    m_ratio = ratio;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_pictures[i] = ReadPicture(m_files[i], m_size, ratio);
}

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = painter.device()->devicePixelRatio();
    if (!qFuzzyCompare(ratio, m_ratio))
        ReadPictures(ratio);
    // Pressed is tested first, because a button pressed by the mouse is hovered as well.
    const QPixmap& picture = m_pictures[IsPressed() ? Pressed : IsHover() ? Over : Normal];
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    if (!picture.isNull()) {
        painter.drawPixmap(QRect(QPoint(0, 0), m_size), picture);
    }
    painter.setOpacity(1.0);
    DrawFocusFrame(painter);
}
