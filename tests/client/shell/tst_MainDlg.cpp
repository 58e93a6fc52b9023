// The main window: where it opens and how it closes, its controls and menus, the status line,
// the notification icon's clicks, and registration against the real server.

#include "MainDlgFixture.h"
#include "ServerProcess.h"

#include "contacts/widgets/ContactListCtrl.h"
#include "net/SocketThread.h"
#include "session/SessionWnd.h"
#include "shell/widgets/NewUserDlg.h"
#include "shell/ShellTexts.h"
#include "shell/widgets/StatusLine.h"
#include "ui/IconButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// Runs each test against a fresh harness, so windows, settings and session state don't carry over
// from one test to the next. A test writes the settings it depends on, then calls Make(), which
// composes the client over them, and then works the window through its public methods. Calls that
// open a modal window don't return until it closes, so the answer is armed with WhenModal before
// such a call. Most tests stay signed off and need no server; the registration tests go through
// Register(), which fills in the dialog and collects the texts of the message boxes.
class TestMainDlg : public QObject
{
    Q_OBJECT

private:
    // Null between tests. Main() dereferences the interface that Make() builds, so it may be
    // called only after Make().
    std::unique_ptr<MainDlgHarness> m_env;

    // Registers through the dialog as a user would; the texts of the message boxes shown.
    std::optional<LoginAnswer> Register(const QString& email, QStringList* shown,
                                        bool cancelAfterAnswer)
    {
        // Armed first, because RunNewUserDialog() below blocks until the dialog closes. The
        // lambdas copy the pointer shown, not the list, so the caller's list must outlive the
        // call.
        WhenModal<CNewUserDlg>([=](CNewUserDlg* dlg) {
            QTest::keyClicks(dlg->EmailEdit(), email);
            QTest::keyClicks(dlg->NicknameEdit(), QStringLiteral("Ann"));
            QTest::keyClicks(dlg->PasswordEdit(), QStringLiteral("pw-1"));
            // The box handler has to be in place before the click on Submit, as the click is what
            // leads to the box.
            WhenModal<QMessageBox>([=](QMessageBox* box) {
                shown->append(box->text());
                box->accept();
                if (cancelAfterAnswer) {
                    // Rejecting on a zero timer lets the message box finish closing first. With
                    // dlg as the context object the timer is dropped if the dialog is destroyed,
                    // and the visibility check leaves a dialog alone that has already closed.
                    QTimer::singleShot(0, dlg, [dlg] {
                        if (dlg->isVisible())
                            dlg->reject();
                    });
                }
            });
            dlg->SubmitButton()->click();
        });
        return m_env->Main().RunNewUserDialog();
    }

private slots:
    void init() { m_env = std::make_unique<MainDlgHarness>(); }
    // Qt Test calls this after a failed test too, so leftover windows and the temporary directory
    // are gone before the next init().
    void cleanup() { m_env.reset(); }

    void opensOnScreenAndKeepsItsMinimumSize()
    {
        // An x of 5000 counts as off the screen and falls back to 0, while the y of 100 is kept: a
        // bad x doesn't discard a good y.
        m_env->Settings().Set(SettingKey::LastX, 5000);
        m_env->Settings().Set(SettingKey::LastY, 100);
        CMainDlg& main = m_env->Make();
        QCOMPARE(main.pos(), QPoint(0, 100));
        QCOMPARE(main.size(), QSize(130, 450));
        // Both sides are below the minimum, so 90x100 is raised to 130x250.
        main.resize(90, 100);
        QCOMPARE(main.size(), QSize(130, 250));
        QCOMPARE(main.windowTitle(), QStringLiteral("Quorvantis"));
    }

    void controlsArePlacedOnTheClientArea()
    {
        CMainDlg& main = m_env->Make();
        main.resize(220, 500);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QWidget* client = main.centralWidget();
        // Retried, since the layout may settle only after the window is exposed. The line starts
        // 18 above the bottom and is 16 high, which leaves 2 pixels below it: in a client area 480
        // high it covers 462 to 477.
        QTRY_COMPARE(main.StatusLine()->geometry().topLeft(), QPoint(0, client->height() - 18));
        QCOMPARE(main.StatusLine()->height(), 16);
        QCOMPARE(main.StatusBox()->y(), 62);
        // The box starts at 62, so the list begins 2 pixels below it: a box 24 high ends at 85 and
        // the list starts at 88.
        QCOMPARE(main.Pane()->geometry().top(), 60 + main.StatusBox()->height() + 4);
        QCOMPARE(main.Pane()->width(), client->width());
        // QRect::right() is the last column inside the rectangle. In a width of 220 it is 218, so
        // one column, 219, stays free at the edge.
        QCOMPARE(main.StatusBox()->geometry().right(), client->width() - 2);
        QCOMPARE(main.AwayButton()->geometry().right(), client->width() - 2);
        QCOMPARE(main.AwayButton()->y(), main.StatusLine()->y());
        // Signed off the status box holds "Offline" alone and the line says so.
        QCOMPARE(main.StatusBox()->count(), 1);
        QCOMPARE(main.StatusBox()->currentText(), QStringLiteral("Offline"));
        QCOMPARE(main.StatusLine()->Text(), QStringLiteral("Not connected."));
        QCOMPARE(main.TrayToolTip(), QStringLiteral("Quorvantis"));
    }

    void backgroundComesFromThePreferences()
    {
        m_env->Settings().Set(SettingKey::BackgroundRed, 10);
        m_env->Settings().Set(SettingKey::BackgroundGreen, 20);
        m_env->Settings().Set(SettingKey::BackgroundBlue, 30);
        CMainDlg& main = m_env->Make();
        QCOMPARE(main.BackgroundColour(), QColor(10, 20, 30));
        QCOMPARE(main.Pane()->BackgroundColour(), QColor(10, 20, 30));
    }

    void menusStartSignedOff()
    {
        CMainDlg& main = m_env->Make();
        QVERIFY(!main.Action(CMainDlg::kCmdPopupMessages)->isEnabled());
        QVERIFY(!main.Action(CMainDlg::kCmdChangePassword)->isEnabled());
        QVERIFY(main.Action(CMainDlg::kCmdLoginNewUser)->isEnabled());
        QVERIFY(main.Action(CMainDlg::kCmdAbout)->isEnabled());
        QVERIFY(main.Action(CMainDlg::kCmdEntireLog)->isEnabled());
        QVERIFY(main.Action(CMainDlg::kCmdBrowseOnline)->isEnabled());
        QVERIFY(main.Action(CMainDlg::kCmdPreferences)->isEnabled()); // signed off: two pages
        // Called directly, so the signed-on state of the menus is checked without a server.
        main.EnableSignedOnMenus(true);
        QVERIFY(main.Action(CMainDlg::kCmdPopupMessages)->isEnabled());
        QVERIFY(main.Action(CMainDlg::kCmdChangePassword)->isEnabled());
        QStringList tray;
        // Separators become "-", so a single comparison covers the entries, their order and their
        // grouping.
        for (QAction* a : main.TrayMenu()->actions())
            tray.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(tray, QStringList({QStringLiteral("Login New User..."), QStringLiteral("Logout"),
                                    QStringLiteral("About..."), QStringLiteral("-"),
                                    QStringLiteral("Quit")}));
        main.OnCommand(CMainDlg::kCmdOnlineHelp);
        QCOMPARE(m_env->m_browser.m_listOpened.size(), 1);
    }

    void quitWithoutTheQuestionSendsNothing()
    {
        CMainDlg& main = m_env->Make();
        // Without this, close() would stop at the modal question.
        main.Session().SetPref(LongPref::AskBeforeExit, 0);
        main.show();
        main.move(40, 30);
        main.resize(150, 400);
        QVERIFY(main.close());
        QVERIFY(!main.isVisible());
        QCOMPARE(main.Session().SocketThread().QueuedCount(), 0);
        QCOMPARE(m_env->Settings().Get(SettingKey::Width), 150);
        QCOMPARE(m_env->Settings().Get(SettingKey::Height), 400);
        // Compared with the actual position rather than 40,30, because a window manager may place
        // the window elsewhere.
        QCOMPARE(m_env->Settings().Get(SettingKey::LastX), main.pos().x());
        QCOMPARE(m_env->Settings().Get(SettingKey::LastY), main.pos().y());
    }

    void quitAsksFirstWhenSet()
    {
        CMainDlg& main = m_env->Make();
        QCOMPARE(main.Session().GetPref(LongPref::AskBeforeExit), 1);
        main.show();
        QString asked;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        });
        // Answering No makes close() return false and leaves the window open.
        QVERIFY(!main.close());
        QCOMPARE(asked, ShellTexts::QuitQuestion());
        QVERIFY(main.isVisible());
        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(main.close());
        QVERIFY(!main.isVisible());
    }

    void statusLineReturnsToTheTextBeforeTheTemporaryOnes()
    {
        CMainDlg& main = m_env->Make();
        main.SetStatus(QStringLiteral("Receiving preferences. . ."), true, 0);
        // The text set with 0 is the lasting one; the two set with 40 are temporary. The second
        // arrives while the first is showing, yet the line must go back to "Receiving preferences.
        // . .", not to Ann's text.
        main.SetStatus(QStringLiteral("Ann logged in. . ."), true, 40);
        main.SetStatus(QStringLiteral("Bob logged in. . ."), true, 40);
        QCOMPARE(main.StatusLine()->Text(), QStringLiteral("Bob logged in. . ."));
        QTRY_COMPARE_WITH_TIMEOUT(main.StatusLine()->Text(),
                                  QStringLiteral("Receiving preferences. . ."), 5000);
    }

    void trayClicksShowTheWindowOrOpenHeldMessages()
    {
        CMainDlg& main = m_env->Make();
        QSignalSpy held(&main, &CMainDlg::heldMessagesRequested);
        main.OnCommand(CMainDlg::kCmdHideWindow);
        QVERIFY(!main.IsMeantVisible());
        main.NoteHeldMessage(QStringLiteral("ann@x.org"));
        main.NoteFileOffer(QStringLiteral("a.txt"));
        // With the window hidden, a click only shows it: the file offer is cleared, but the held
        // message keeps the icon blinking and isn't requested yet. The next click, with the window
        // visible, emits the signal.
        main.OnTrayActivated(QSystemTrayIcon::Trigger);
        QVERIFY(main.isVisible());
        QVERIFY(main.Attention().PendingFileOffers().isEmpty());
        QVERIFY(main.Attention().IsBlinking());
        QCOMPARE(held.size(), 0);
        main.OnTrayActivated(QSystemTrayIcon::Trigger);
        QCOMPARE(held.size(), 1);
        main.ClearHeldMessage(QStringLiteral("ann@x.org"));
        QVERIFY(!main.Attention().IsBlinking());
    }

    void awayButtonAndStatusBoxFollowTheSession()
    {
        CMainDlg& main = m_env->Make();
        main.SetStatusEntries({StatusEntry::Online, StatusEntry::Away, StatusEntry::Back,
                               StatusEntry::Hidden, StatusEntry::Visible, StatusEntry::Offline},
                              StatusEntry::Online);
        QCOMPARE(main.StatusBox()->count(), 6);
        QCOMPARE(main.StatusBox()->currentText(), QStringLiteral("Online"));
        // Selection goes by entry, not by position in the box.
        main.SelectStatusEntry(StatusEntry::Hidden);
        QCOMPARE(main.StatusBox()->currentText(), QStringLiteral("Hidden"));
        main.SetAlwaysOnTop(true);
        QVERIFY(main.IsAlwaysOnTop());
        main.SetAlwaysOnTop(false);
        QVERIFY(!main.IsAlwaysOnTop());
        main.SetContactListFont(QStringLiteral("Arial"), 12);
        QCOMPARE(main.ContactListFontSize(), 12);
        QCOMPARE(main.Pane()->ListFont(ContactListLayout::ListFont::Normal).pointSize(), 12);
    }

    void registrationClosesOnlyWhenTheServerSaysOk()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        m_env->Settings().Set(SettingKey::UsePublic, 0);
        m_env->Settings().Set(SettingKey::DefaultServer, server.host());
        m_env->Settings().Set(SettingKey::DefaultServerPort, server.port());
        m_env->Make();

        QStringList shown;
        // Nothing cancels the dialog here, so the call returns only if the dialog closes by itself
        // after the server's answer.
        const auto first = Register(QStringLiteral("ann@example.org"), &shown, false);
        QVERIFY(first.has_value());
        QCOMPARE(first->email, QStringLiteral("ann@example.org"));
        QCOMPARE(first->password, QStringLiteral("pw-1"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(!shown.first().isEmpty());
        // Registering hands back the address and password for a login but doesn't sign on by
        // itself.
        QVERIFY(!m_env->Main().Session().IsSignedOn());

        // The same address again: the server's refusal is shown and the dialog stays open.
        shown.clear();
        // The refusal leaves the dialog open, so it has to be cancelled or this call would not
        // return. The empty result comes from that cancel.
        const auto second = Register(QStringLiteral("ann@example.org"), &shown, true);
        QVERIFY(!second.has_value());
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("already registered")),
                 qPrintable(shown.first()));
        QVERIFY(m_env->Main().Session().RegisterResult() != QStringLiteral("OK"));
    }

    void registrationWithoutAServerStaysOpen()
    {
        // Nothing listens on the configured port: discovery finds no server.
        m_env->Settings().Set(SettingKey::UsePublic, 0);
        m_env->Settings().Set(SettingKey::DefaultServer, QString());
        m_env->Make();
        QStringList shown;
        const auto result = Register(QStringLiteral("ann@example.org"), &shown, true);
        QVERIFY(!result.has_value());
        // Comparing the whole list also checks that the message was shown just once.
        QCOMPARE(shown, QStringList{ShellTexts::RegistrationNoServer()});
        // A failed registration must not leave automatic logon switched on.
        QCOMPARE(m_env->Settings().Get(SettingKey::AutoLogon), 0);
    }
};

// Creates the QApplication that the widgets need before init() builds the first harness.
QTEST_MAIN(TestMainDlg)
#include "tst_MainDlg.moc"
