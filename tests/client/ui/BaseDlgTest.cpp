// The dialog base: the program icon, the one-time initialisation and the mailbox drain on
// every move and resize.

#include "ui/BaseDlg.h"

#include <QTest>

namespace {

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
            deepest = qMax(deepest, ++depth);
            // A handler that opens or resizes a window while the mailbox drains.
            ProbeDlg other;
            other.show();
            other.resize(other.width() + 10, other.height() + 10);
            QCoreApplication::sendPostedEvents();
            --depth;
        });
        dialog.resize(dialog.width() + 40, dialog.height());
        QTRY_VERIFY(drains >= 1);
        QCOMPARE(deepest, 1);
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
