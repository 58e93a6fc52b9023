// The rule that keeps drawn text readable: the contrast measure, which colours are kept, how
// far the others move, and the palette whose Base the client replaces.

#include "DesktopPalettes.h"

#include "ui/ReadableColour.h"

#include <QTest>

using namespace ReadableColour;

Q_DECLARE_METATYPE(QColor)

class ReadableColourTest : public QObject
{
    Q_OBJECT

private slots:
    void contrastMatchesTheKnownRatios_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("equal") << QColor(120, 30, 200) << QColor(120, 30, 200) << 1.0;
        QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(Qt::white) << 3.998;
        QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.592;
        QTest::newRow("mid grey on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.542;
    }
    void contrastMatchesTheKnownRatios()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(ContrastRatio(a, b))));
    }

    // Colours that already stand out are the ones drawn; the light look keeps its fixed
    // colours exactly.
    void readableColoursAreKept_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::newRow("black caption on a light face")
            << QColor(Qt::black) << QColor(239, 239, 239);
        QTest::newRow("hover red on a light face") << QColor(255, 0, 0) << QColor(239, 239, 239);
        QTest::newRow("link blue on white") << QColor(0, 0, 255) << QColor(Qt::white);
        QTest::newRow("own red on a dark transcript") << QColor(255, 0, 0) << QColor(30, 30, 30);
        QTest::newRow("theme text on its dark window")
            << QColor(239, 240, 241) << QColor(49, 54, 59);
        QTest::newRow("translucent black on white") << QColor(0, 0, 0, 128) << QColor(Qt::white);
    }
    void readableColoursAreKept()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QCOMPARE(On(wanted, background), wanted);
    }

    // The others move just far enough, towards whichever of white and black stands out more,
    // keeping their hue and opacity.
    void unreadableColoursMoveJustFarEnough_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("lighter");
        QTest::newRow("black caption on a dark face")
            << QColor(Qt::black) << QColor(53, 53, 53) << true;
        QTest::newRow("navy member on a dark transcript")
            << QColor(0, 0, 128) << QColor(30, 30, 30) << true;
        QTest::newRow("link blue on a dark view")
            << QColor(0, 0, 255) << QColor(42, 42, 42) << true;
        QTest::newRow("dark theme text on a light chosen background")
            << QColor(239, 240, 241) << QColor(255, 255, 224) << false;
        QTest::newRow("yellow on white") << QColor(255, 255, 0) << QColor(Qt::white) << false;
        QTest::newRow("grey on mid grey") << QColor(128, 128, 128) << QColor(110, 110, 110) << true;
        QTest::newRow("translucent navy on black")
            << QColor(0, 0, 128, 100) << QColor(Qt::black) << true;
    }
    void unreadableColoursMoveJustFarEnough()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(bool, lighter);
        QVERIFY(ContrastRatio(wanted, background) < kMinContrast);
        const QColor got = On(wanted, background);
        const double ratio = ContrastRatio(got, background);
        QVERIFY2(ratio >= kMinContrast, qPrintable(got.name() + QString::number(ratio)));
        // Not jumping to white or black: one 8-bit step less would not reach the floor.
        QVERIFY2(ratio < kMinContrast + 0.15, qPrintable(QString::number(ratio)));
        QCOMPARE(RelativeLuminance(got) > RelativeLuminance(wanted), lighter);
        QCOMPARE(got.alpha(), wanted.alpha());
        // Mixing with white or black keeps the order of the channels, so the hue stays.
        if (wanted.blue() > wanted.red())
            QVERIFY(got.blue() > got.red());
    }

    // Black that stands for plain text becomes the theme's text, not a grey that reads as
    // disabled.
    void plainTextBlackFallsBackToTheThemesText()
    {
        const QColor themeText(239, 240, 241);
        QCOMPARE(OrText(Qt::black, QColor(49, 54, 59), themeText), themeText);
        QCOMPARE(OrText(Qt::black, QColor(255, 255, 224), themeText), QColor(Qt::black));
        // A theme text that does not show either is made readable like any other colour.
        const QColor got = OrText(Qt::black, QColor(20, 20, 20), QColor(60, 60, 60));
        QVERIFY(ContrastRatio(got, QColor(20, 20, 20)) >= kMinContrast);
    }

    void withBaseKeepsTheTextReadableOnTheNewBase()
    {
        const QColor lightChosen(250, 245, 200);
        const QColor darkChosen(20, 20, 60);
        for (const NamedPalette& theme : DarkPalettes()) {
            for (const QColor& background : {lightChosen, darkChosen}) {
                const QPalette p = WithBase(theme.palette, background);
                for (QPalette::ColorGroup g :
                     {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                    QCOMPARE(p.color(g, QPalette::Base), background);
                    QVERIFY2(ContrastRatio(p.color(g, QPalette::Text), background) >= kMinContrast,
                             theme.name);
                }
                // Only what is drawn on Base changes.
                QCOMPARE(p.color(QPalette::WindowText), theme.palette.color(QPalette::WindowText));
                QCOMPARE(p.color(QPalette::Window), theme.palette.color(QPalette::Window));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ReadableColourTest)
#include "ReadableColourTest.moc"
