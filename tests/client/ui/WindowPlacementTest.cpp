// Where windows go: kept whole on the screen they belong to, centred over their owner.

#include "core/WindowPlacement.h"

#include <QTest>

namespace {

// A primary screen with a panel at the top, and a second screen to its right.
const QRect kLeft(0, 24, 1280, 776);
// Begins at x 1280, the column after kLeft's last, so the two screens touch without sharing a
// pixel. No panel takes rows here, hence y 0 rather than 24.
const QRect kRight(1280, 0, 1920, 1080);
// The order counts: the row without an owner expects the first entry to be used.
const QList<QRect> kTwoScreens{kLeft, kRight};

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside stays") << QRect(100, 200, 400, 300) << QRect(100, 200, 400, 300);
        // The composer's old saved corner: title bar above the screen's top edge.
        QTest::newRow("above the top") << QRect(-1, -20, 400, 300) << QRect(0, 24, 400, 300);
        QTest::newRow("past the right")
            << QRect(1000, 100, 400, 300) << QRect(880, 100, 400, 300);
        QTest::newRow("past the bottom")
            << QRect(100, 700, 400, 300) << QRect(100, 500, 400, 300);
        QTest::newRow("on the second screen")
            << QRect(2000, 500, 400, 300) << QRect(2000, 500, 400, 300);
        // 80 of the 400 columns lie on the left screen and 320 on the right one, so the right one
        // wins and x moves to its first column, 1280.
        QTest::newRow("across both, mostly right")
            << QRect(1200, 100, 400, 300) << QRect(1280, 100, 400, 300);
        QTest::newRow("far off the right")
            << QRect(100000, 40, 400, 300) << QRect(2800, 40, 400, 300);
        QTest::newRow("far above and left")
            << QRect(-5000, -5000, 400, 300) << QRect(0, 24, 400, 300);
        // 1500 by 900 exceeds 1280 by 776 both ways. The size is left alone and the corner goes to
        // (0, 24), so the overflow falls to the right and the bottom.
        QTest::newRow("larger than the screen keeps its title bar")
            << QRect(300, 300, 1500, 900) << QRect(0, 24, 1500, 900);
    }

    void keepOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, kept);
        QCOMPARE(WindowPlacement::KeepOnScreen(frame, kTwoScreens), kept);
    }

    void noScreenChangesNothing()
    {
        const QRect frame(-50, -50, 10, 10);
        QCOMPARE(WindowPlacement::KeepOnScreen(frame, {}), frame);
        QCOMPARE(WindowPlacement::AreaFor(frame, {}), QRect());
    }

    void centreOver_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("placed");
        // x is 700 + (132 - 300) / 2 = 616, and y is 200 + (475 - 200) / 2 = 337 once the half
        // pixel is dropped.
        QTest::newRow("over the main window")
            << QRect(700, 200, 132, 475) << QSize(300, 200) << QRect(616, 337, 300, 200);
        // The main window at the screen's corner: the dialog stays whole on screen.
        QTest::newRow("owner in the corner")
            << QRect(0, 24, 132, 475) << QSize(491, 339) << QRect(0, 92, 491, 339);
        QTest::newRow("owner on the second screen")
            << QRect(2000, 400, 600, 400) << QSize(200, 100) << QRect(2200, 550, 200, 100);
        // Centring gives x 3100 - 150 = 2950, which is pulled back to 3200 - 400 = 2800; y is 100
        // - 100 = 0 and just fits.
        QTest::newRow("owner at the right edge")
            << QRect(3100, 100, 100, 100) << QSize(400, 300) << QRect(2800, 0, 400, 300);
        // Centred on kLeft itself: x is (1280 - 400) / 2 = 440, y is 24 + (776 - 300) / 2 = 262.
        QTest::newRow("no owner: the first screen")
            << QRect() << QSize(400, 300) << QRect(440, 262, 400, 300);
    }

    void centreOver()
    {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::CentreOver(size, owner, kTwoScreens), placed);
    }

    void areaOfAFrameOffEveryScreenIsTheNearest()
    {
        QCOMPARE(WindowPlacement::AreaFor(QRect(5000, 500, 10, 10), kTwoScreens), kRight);
        QCOMPARE(WindowPlacement::AreaFor(QRect(-900, 500, 10, 10), kTwoScreens), kLeft);
    }
};

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
