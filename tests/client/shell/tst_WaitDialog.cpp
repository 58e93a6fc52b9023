// The server wait dialog of the main window: an answer ends it whether it comes while the
// dialog is being shown or once it is up; the user's Cancel, Escape and close box end it
// safely, also when the window that waited is gone; that window comes back to the front.

#include "MainDlgFixture.h"

#include "shell/widgets/WaitDlg.h"
#include "ui/BaseDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

namespace {

QList<CWaitDlg*> WaitDialogs(bool visibleOnly)
{
    QList<CWaitDlg*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dlg = qobject_cast<CWaitDlg*>(w); dlg && (dlg->isVisible() || !visibleOnly))
            found << dlg;
    }
    return found;
}

QList<CWaitDlg*> VisibleWaitDialogs()
{
    return WaitDialogs(true);
}

// Calls action when a wait dialog receives its show event, that is before it is on screen.
class OnWaitDialogShow : public QObject
{
public:
    explicit OnWaitDialogShow(std::function<void()> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~OnWaitDialogShow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CWaitDlg*>(watched) && m_action)
            std::exchange(m_action, nullptr)();
        return false;
    }

private:
    std::function<void()> m_action;
};

// A wait that hangs is ended by the user after a long while, so a fault fails the test instead
// of stopping it.
class HangGuard
{
public:
    HangGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_bFired = true;
            // Also one that was hidden while its modal loop goes on.
            for (CWaitDlg* dlg : WaitDialogs(false))
                dlg->reject();
        });
        m_timer.start(10000);
    }
    bool Fired() const { return m_bFired; }

private:
    QTimer m_timer;
    bool m_bFired = false;
};

} // namespace

class TestWaitDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainDlgHarness> m_env;

    CMainDlg& Main()
    {
        CMainDlg& main = m_env->Make();
        main.show();
        return main;
    }

private slots:
    void init() { m_env = std::make_unique<MainDlgHarness>(); }
    void cleanup() { m_env.reset(); }

    void answerWhileTheDialogShowsEndsIt()
    {
        CMainDlg& main = Main();
        HangGuard guard;
        OnWaitDialogShow answer([&main] { main.CloseWaitDialog(); });
        QVERIFY(main.RunWaitDialog());
        QVERIFY(!guard.Fired());
        QVERIFY(VisibleWaitDialogs().isEmpty());
        // The next wait is not ended by that answer.
        WhenModal<CWaitDlg>([](CWaitDlg* dlg) { dlg->reject(); });
        QVERIFY(!main.RunWaitDialog());
    }

    void answerOnceTheDialogIsUpEndsIt()
    {
        CMainDlg& main = Main();
        HangGuard guard;
        WhenModal<CWaitDlg>([&main](CWaitDlg*) { main.CloseWaitDialog(); });
        QVERIFY(main.RunWaitDialog());
        QVERIFY(!guard.Fired());
        QVERIFY(VisibleWaitDialogs().isEmpty());
    }

    void answerWithoutAWaitEndsNoLaterOne()
    {
        CMainDlg& main = Main();
        main.CloseWaitDialog(); // a late answer: nothing waits
        HangGuard guard;
        WhenModal<CWaitDlg>([](CWaitDlg* dlg) { dlg->reject(); });
        QVERIFY(!main.RunWaitDialog());
        QVERIFY(!guard.Fired());
    }

    void userEndsTheWait_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    void userEndsTheWait()
    {
        QFETCH(int, how);
        CMainDlg& main = Main();
        HangGuard guard;
        WhenModal<CWaitDlg>([how](CWaitDlg* dlg) {
            if (how == 0)
                dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            else if (how == 1)
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                dlg->close();
        });
        QVERIFY(!main.RunWaitDialog());
        QVERIFY(!guard.Fired());
        QVERIFY(VisibleWaitDialogs().isEmpty());
        main.CloseWaitDialog(); // the answer after the user gave up finds nothing to close
    }

    void waitOverAWindowThatGoes()
    {
        CMainDlg& main = Main();
        auto* owner = new CBaseDlg(nullptr, Qt::Window);
        owner->setAttribute(Qt::WA_DeleteOnClose);
        owner->resize(300, 200);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        QPointer<CBaseDlg> watch(owner);
        HangGuard guard;
        // The window that waited closes (a sign-off closes it) while the wait runs.
        WhenModal<CWaitDlg>([owner](CWaitDlg* dlg) {
            QCOMPARE(dlg->parentWidget(), static_cast<QWidget*>(owner));
            owner->close();
        });
        QVERIFY(!main.RunWaitDialog());
        QVERIFY(watch.isNull());
        QVERIFY(!guard.Fired());
        QVERIFY(VisibleWaitDialogs().isEmpty());
        main.CloseWaitDialog();
    }

    void cancelAfterTheWindowThatWaitedIsGone()
    {
        CMainDlg& main = Main();
        auto* owner = new CBaseDlg(nullptr, Qt::Window);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        HangGuard guard;
        // The window that waited is hidden, then the user cancels the wait.
        WhenModal<CWaitDlg>([owner](CWaitDlg* dlg) {
            owner->hide();
            QTimer::singleShot(0, dlg, [dlg] {
                dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            });
        });
        QVERIFY(!main.RunWaitDialog());
        QVERIFY(!guard.Fired());
        QVERIFY(!owner->isVisible()); // not brought back by the end of the wait
        delete owner;
    }

    void theWindowThatWaitedComesToTheFront()
    {
        CMainDlg& main = Main();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        CBaseDlg owner(nullptr, Qt::Window);
        owner.show();
        owner.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&owner));
        WhenModal<CWaitDlg>([&main](CWaitDlg*) {
            main.activateWindow(); // something else took the front meanwhile
            main.CloseWaitDialog();
        });
        QVERIFY(main.RunWaitDialog());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&owner));
    }
};

QTEST_MAIN(TestWaitDialog)
#include "tst_WaitDialog.moc"
