// The dialog base: the program icon, the one-time initialisation, where it opens, and the
// mailbox drain on every move and resize.

#include "ui/BaseDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Each test builds real dialogs on the stack and reads their state back, using a subclass that
// counts OnInitDialog calls. The mailbox drain and the window noted as used last are set through
// static calls on CBaseDlg, so they are not tied to one dialog, and cleanup resets the drain after
// each test. The drain tests wait until the dialog is exposed, then poll, because move and resize
// events may arrive later than the call.
class ProbeDlg : public CBaseDlg
{
public:
    using CBaseDlg::CBaseDlg;
    int m_nInitCount = 0;

protected:
    void OnInitDialog() override { ++m_nInitCount; }
};

} // namespace

class BaseDlgTest : public QObject
{
    Q_OBJECT

private slots:
    // The drains installed here capture locals by reference, so one left in place would write to
    // dead variables when a later test moves a dialog.
    void cleanup() { CBaseDlg::SetMailboxDrain(nullptr); }

    void carriesTheProgramIcon()
    {
        ProbeDlg dialog;
        QVERIFY(!dialog.windowIcon().isNull());
        QVERIFY(!dialog.windowIcon().pixmap(16, 16).isNull());
        QVERIFY(!dialog.windowIcon().pixmap(32, 32).isNull());
    }

    void initialisesOnceBeforeFirstShow()
    {
        ProbeDlg dialog;
        QCOMPARE(dialog.m_nInitCount, 0);
        dialog.show();
        QCOMPARE(dialog.m_nInitCount, 1);
        QVERIFY(dialog.IsInitialised());
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.m_nInitCount, 1);
    }

    void movingAndResizingDrainTheMailbox()
    {
        ProbeDlg dialog;
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int drains = 0;
        CBaseDlg::SetMailboxDrain([&drains] { ++drains; });
        dialog.resize(260, 140);
        QTRY_VERIFY(drains >= 1);
        // One resize may drain more than once, so the move is measured against this count and not
        // against a fixed number.
        const int afterResize = drains;
        dialog.move(dialog.pos() + QPoint(30, 20));
        QTRY_VERIFY(drains > afterResize);
    }

    void drainIsNotReenteredByWhatItDoes()
    {
        ProbeDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int depth = 0;
        int deepest = 0;
        int drains = 0;
        CBaseDlg::SetMailboxDrain([&] {
            ++drains;
            // Depth rises on entry and falls on exit, so a nested drain would see 2 and leave it
            // in deepest.
            deepest = qMax(deepest, ++depth);
            // A handler that opens or resizes a window while the mailbox drains.
            ProbeDlg other;
            other.show();
            other.resize(other.width() + 10, other.height() + 10);
            // Delivers what the inner window has queued while the drain is still running, the
            // moment at which it could be re-entered.
            QCoreApplication::sendPostedEvents();
            --depth;
        });
        dialog.resize(dialog.width() + 40, dialog.height());
        QTRY_VERIFY(drains >= 1);
        QCOMPARE(deepest, 1);
    }

    void opensCentredOverItsWindowAndOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        owner.resize(200, 300);
        owner.move(screen.x() + 300, screen.y() + 100);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        CBaseDlg::NoteRecentWindow(&owner);

        ProbeDlg child(&owner);
        child.resize(100, 50);
        child.show();
        QCOMPARE(child.frameGeometry().center(), owner.frameGeometry().center());

        // Without a parent: over the window used last.
        ProbeDlg loose;
        loose.resize(120, 60);
        loose.show();
        QCOMPARE(loose.frameGeometry().center(), owner.frameGeometry().center());

        // An owner at the screen's edge: the window stays whole on screen.
        owner.move(screen.x(), screen.y());
        ProbeDlg wide(&owner);
        wide.resize(500, 400);
        wide.show();
        // Frames aside, 500 x 400 centred over the 200 x 300 owner would start 150 pixels left of
        // the corner and 50 above it, so both coordinates are pulled back.
        QCOMPARE(wide.frameGeometry().topLeft(), screen.topLeft());

        // A place given by the opener is kept, pulled back onto the screen.
        ProbeDlg placed;
        placed.resize(100, 100);
        placed.PlaceFrameAt(QPoint(screen.right() + 500, screen.y() + 40));
        placed.show();
        // The frame ends flush with the right edge, while the y asked for already fits and is
        // kept. The edge is x + width because QRect::right() is one less.
        QCOMPARE(placed.frameGeometry().topLeft(),
                 QPoint(screen.x() + screen.width() - placed.frameGeometry().width(),
                        screen.y() + 40));
    }

    void escapeClosesTheDialog()
    {
        ProbeDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(BaseDlgTest)
#include "BaseDlgTest.moc"
