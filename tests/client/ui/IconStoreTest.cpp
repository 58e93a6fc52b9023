// Every named picture exists and draws, theme pictures are optional, and the member pictures
// recolour.

#include "ui/IconStore.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

// The pictures are rendered to images and judged by two pixel counters, one for anything drawn at
// all and one for an exact colour. Use of the desktop theme is a static switch of CIconStore, so
// it is turned off before the first test, and the one test that turns it on turns it off again,
// which keeps the others on the program's own pictures. Declaring the enumeration as a metatype
// lets it travel through a test data column.
Q_DECLARE_METATYPE(IconId)

namespace {

int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return count;
}

int PixelsOf(const QImage& image, QRgb rgb)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The mask drops the alpha byte on both sides, so a half-transparent pixel of the
            // colour counts too, while fully transparent ones are left out.
            count += qAlpha(pixel) > 0 && (pixel & RGB_MASK) == (rgb & RGB_MASK);
        }
    }
    return count;
}

} // namespace

class IconStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CIconStore::SetUseTheme(false); }

    void everyPictureExistsAndDraws()
    {
        QVERIFY(CIconStore::Icon(IconId::None).isNull());
        QVERIFY(CIconStore::ResourcePath(IconId::None).isEmpty());
        // None and Count only bound the loop, so an id added between them is checked without a
        // change here.
        for (int i = int(IconId::None) + 1; i < int(IconId::Count); ++i) {
            const auto id = IconId(i);
            const QString file = CIconStore::ResourcePath(id);
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            for (int size : {16, 32}) {
                const QImage image = CIconStore::Pixmap(id, QSize(size, size)).toImage();
                QVERIFY2(!image.isNull(), qPrintable(file));
                // Something is drawn, and not merely a filled square.
                const int opaque = OpaquePixels(image);
                // Integer division gives 256 / 20 = 12 and 1024 / 20 = 51, so at least 13 or 52
                // pixels must be drawn.
                QVERIFY2(opaque > size * size / 20, qPrintable(file));
            }
        }
    }

    void picturesAreLoadedOnce()
    {
        QCOMPARE(CIconStore::Icon(IconId::Reply).cacheKey(),
                 CIconStore::Icon(IconId::Reply).cacheKey());
    }

    void themeNamesAreFreedesktopNamesWithOwnFallback()
    {
        QCOMPARE(CIconStore::ThemeName(IconId::FolderClosed), QStringLiteral("folder"));
        QVERIFY(CIconStore::ThemeName(IconId::TrayOnline).isEmpty()); // the program's own look
        CIconStore::SetUseTheme(true);
        QVERIFY(!CIconStore::Pixmap(IconId::FolderClosed).isNull());
        CIconStore::SetUseTheme(false);
    }

    void memberPicturesRecolour_data()
    {
        QTest::addColumn<IconId>("id");
        QTest::addColumn<QColor>("key");
        QTest::newRow("member") << IconId::Member << QColor(255, 0, 0);
        QTest::newRow("administrator") << IconId::Administrator << QColor(0, 255, 0);
        QTest::newRow("administrator typing") << IconId::AdministratorTyping << QColor(0, 255, 0);
    }
    void memberPicturesRecolour()
    {
        QFETCH(IconId, id);
        QFETCH(QColor, key);
        const QImage original =
            CIconStore::Pixmap(id).toImage().convertToFormat(QImage::Format_ARGB32);
        const int keyed = PixelsOf(original, key.rgb());
        // Without enough key-coloured pixels to begin with, the counts below could agree at zero
        // and prove nothing.
        QVERIFY(keyed > 10);
        const QColor teal(0, 128, 128);
        const QImage recoloured = CIconStore::Recoloured(original, key, teal);
        QCOMPARE(PixelsOf(recoloured, key.rgb()), 0);
        QCOMPARE(PixelsOf(recoloured, teal.rgb()), keyed);
        QCOMPARE(OpaquePixels(recoloured), OpaquePixels(original));
        // As a pixmap (premultiplied): no trace of the key colour is left.
        const QImage shown =
            CIconStore::Recoloured(id, key, teal).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(PixelsOf(shown, key.rgb()), 0);
        // Premultiplied storage rounds the colour of half-transparent pixels, so only more than a
        // third of the count has to come back as exact teal.
        QVERIFY(PixelsOf(shown, teal.rgb()) > keyed / 3);
    }
};

QTEST_MAIN(IconStoreTest)
#include "IconStoreTest.moc"
