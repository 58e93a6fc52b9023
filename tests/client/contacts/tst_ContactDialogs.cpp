// The windows the contact commands open: user information, the away confirmation and the
// alert that leaves the keyboard where it was.

#include "ContactFixtures.h"

#include "contacts/widgets/AlertDlg.h"
#include "contacts/widgets/AwayConfirmDlg.h"
#include "messaging/MessageDate.h"
#include "contacts/widgets/UserInfoDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Field = CUserInfoDlg::Field;

// The values are picked so that a conversion shows in the window: an age just above the limit of
// 1000, a comment with CR LF inside, and a home page without a scheme.
CUserProfile Profile()
{
    CUserProfile p;
    p.m_strEmail = "ann@example.com";
    p.m_strNickname = "Ann";
    p.m_strAwayMessage = "out to lunch";
    p.m_bAway = true;
    p.m_bOnline = true;
    p.m_strDate = "12 18 2026 14 30 00";
    p.m_strCity = "Lyon";
    p.m_strCountry = "France";
    p.m_nAge = 1001;
    p.m_strComment = "line one\r\nline two";
    p.m_strHomePage = "www.example.com/ann";
    p.m_strIpAddress = "192.0.2.7";
    p.m_strGender = "F";
    return p;
}

// The session and the browser of the window; each wait may end with the next INFO of a list.
struct InfoHarness : RecordingSessionLink
{
    // The full profile is the default answer, so a test that needs another one overwrites
    // m_lastInfo before the window is shown.
    InfoHarness() { m_lastInfo = Profile(); }
    bool RunWaitDialog() override
    {
        // The base wait runs first and the queued profile goes into m_lastInfo before the return,
        // so whoever called the wait finds it there. With {Bob, Ann} queued, the first wait leaves
        // Bob and the second Ann; once the list is empty, m_lastInfo stays as it is.
        const bool answered = RecordingSessionLink::RunWaitDialog();
        if (!m_listInfos.isEmpty())
            m_lastInfo = m_listInfos.takeFirst();
        return answered;
    }
    QList<CUserProfile> m_listInfos;
    RecordingBrowser m_browser;
};

} // namespace

class TestContactDialogs : public QObject
{
    Q_OBJECT

private slots:
    void userInfoLoads()
    {
        InfoHarness h;
        CUserInfoDlg dlg("ann@example.com", "Annie", h, h.m_browser);
        QCOMPARE(dlg.windowTitle(), "User Info");
        // The spy has to exist before show(), since showing the window is what starts the load.
        QSignalSpy done(&dlg, &CUserInfoDlg::loadFinished);
        dlg.show();
        // wait() counts only a signal that arrives while it runs its event loop, so the load has
        // to finish after show() has returned. A signal sent from inside show() would not satisfy
        // it.
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(h.m_listSent, QStringList{"REQUESTINFO SERVER ann@example.com"});
        QCOMPARE(h.m_nWaits, 1);
        QCOMPARE(dlg.FieldText(Field::Nickname), "Ann");
        // FieldText gives the bare value and ShownText what the user reads. The age 1001 becomes
        // 0, the bare text is then empty, and the window shows "Not set".
        QCOMPARE(dlg.FieldText(Field::Age), ""); // above 1000: taken as never given
        QCOMPARE(dlg.ShownText(Field::Age), "Not set");
        QCOMPARE(dlg.ShownText(Field::Gender), "F");
        QCOMPARE(dlg.ShownText(Field::Company), "Not set");
        QCOMPARE(dlg.ShownText(Field::City), "Lyon");
        QCOMPARE(dlg.FieldText(Field::City), "Lyon");
        QCOMPARE(dlg.FieldText(Field::IpAddress), "192.0.2.7");
        // The CR LF of the profile reads back from the field as a single line feed; the status
        // text below changes in the same way.
        QCOMPARE(dlg.FieldText(Field::Comment), "line one\nline two");
        // The expected date is built with the default locale, so the comparison holds whatever
        // language the machine uses.
        const QString date =
            QLocale().toString(DecodeServerDate("12 18 2026 14 30 00"), QLocale::LongFormat);
        QCOMPARE(dlg.FieldText(Field::NetworkStatus),
                 "Currently logged on since " + date + ".\n\nAway message:\nout to lunch");
        dlg.GoButton()->click();
        QCOMPARE(h.m_browser.m_listOpened, QStringList{"http://www.example.com/ann"});
        // Showing again asks nothing more.
        dlg.hide();
        dlg.show();
        // A load started by the second show could be waiting in the event queue. Running the queue
        // first gives it the chance to raise m_nWaits above 1 before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(h.m_nWaits, 1);
    }

    void userInfoCancelled()
    {
        InfoHarness h;
        // The wait ends unanswered although m_lastInfo still holds the full profile. The empty
        // city below therefore shows that the window does not read that profile after a cancelled
        // wait; email and nickname come from the constructor arguments.
        h.m_bWaitAnswered = false;
        CUserInfoDlg dlg("ann@example.com", "Annie", h, h.m_browser);
        QSignalSpy done(&dlg, &CUserInfoDlg::loadFinished);
        dlg.show();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(dlg.FieldText(Field::Email), "ann@example.com");
        QCOMPARE(dlg.FieldText(Field::Nickname), "Annie");
        QCOMPARE(dlg.FieldText(Field::City), "");
        QCOMPARE(dlg.FieldText(Field::NetworkStatus), "");
        // Not known is not "not set".
        QCOMPARE(dlg.ShownText(Field::Gender), "");
    }

    void userInfoFieldsNeverSet_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("shownGender");
        QTest::addColumn<QString>("shownAge");
        QTest::newRow("nothing chosen") << "" << 0 << "Not set" << "Not set";
        // An age of -1 is not turned into 0 by ShownAge, yet it must read "Not set" just as 0
        // does.
        QTest::newRow("missing parameters") << "" << -1 << "Not set" << "Not set";
        QTest::newRow("chosen") << "Female" << 34 << "Female" << "34";
    }
    void userInfoFieldsNeverSet()
    {
        QFETCH(QString, gender);
        QFETCH(int, age);
        InfoHarness h;
        // An empty profile replaces the default one, so the comment is missing too. The email must
        // still be filled in, because an answer for a different address is passed over and the
        // window would wait again.
        h.m_lastInfo = CUserProfile();
        h.m_lastInfo.m_strEmail = "ann@example.com";
        h.m_lastInfo.m_strGender = gender;
        h.m_lastInfo.m_nAge = age;
        CUserInfoDlg dlg("ann@example.com", "Ann", h, h.m_browser);
        QSignalSpy done(&dlg, &CUserInfoDlg::loadFinished);
        dlg.show();
        QVERIFY(done.wait(5000));
        // QTEST compares with the column of that name in the current data row.
        QTEST(dlg.ShownText(Field::Gender), "shownGender");
        QTEST(dlg.ShownText(Field::Age), "shownAge");
        QCOMPARE(dlg.ShownText(Field::Comment), "Not set");
    }

    void userInfoFieldsDoNotLookEditable()
    {
        InfoHarness h;
        CUserInfoDlg dlg("ann@example.com", "Ann", h, h.m_browser);
        // Count is the end marker of the enum, so a field added before it is checked here without
        // a change to the test.
        for (int i = 0; i < int(Field::Count); ++i) {
            QWidget* w = dlg.FieldWidget(Field(i));
            QVERIFY(w);
            // Read as text: no frame, the window's colour, not a Tab stop.
            QCOMPARE(w->focusPolicy(), Qt::ClickFocus);
            QCOMPARE(w->palette().color(QPalette::Base), w->palette().color(QPalette::Window));
            // Fields come as one of two widget types. Whatever is not a line edit must be a plain
            // text edit, or the check on box fails.
            if (auto* line = qobject_cast<QLineEdit*>(w)) {
                QVERIFY(line->isReadOnly());
                QVERIFY(!line->hasFrame());
            } else {
                auto* box = qobject_cast<QPlainTextEdit*>(w);
                QVERIFY(box);
                QVERIFY(box->isReadOnly());
                QCOMPARE(box->frameShape(), QFrame::NoFrame);
            }
        }
    }

    void userInfoIgnoresAnotherUsersAnswer()
    {
        // The first wait ends with an INFO about someone else (another window's answer).
        InfoHarness h;
        CUserProfile other = Profile();
        other.m_strEmail = "bob@example.com";
        other.m_strNickname = "Bob";
        h.m_listInfos = {other, Profile()};
        CUserInfoDlg dlg("ANN@example.com", "Annie", h, h.m_browser);
        QSignalSpy done(&dlg, &CUserInfoDlg::loadFinished);
        dlg.show();
        QVERIFY(done.wait(5000));
        QCOMPARE(h.m_nWaits, 2);
        // After the foreign answer the request goes out a second time; the window does not just
        // keep waiting on the first one.
        QCOMPARE(h.m_listSent.size(), 2);
        QCOMPARE(dlg.FieldText(Field::Nickname), "Ann");
    }

    void networkStatus_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("away");
        QTest::addColumn<QString>("expected"); // %1 is the date
        QTest::newRow("on, away") << true << true
                                  << "Currently logged on since %1.\r\n\r\nAway message:\r\nbrb";
        // The blank line after the date stays even when no away message follows it.
        QTest::newRow("on") << true << false << "Currently logged on since %1.\r\n\r\n";
        // The away flag is set on purpose: for a user who is offline the away message is left out.
        QTest::newRow("off") << false << true << "Logged off at %1.";
    }
    void networkStatus()
    {
        QFETCH(bool, online);
        QFETCH(bool, away);
        QFETCH(QString, expected);
        CUserProfile p;
        p.m_bOnline = online;
        p.m_bAway = away;
        p.m_strAwayMessage = "brb";
        p.m_strDate = "1 2 2025 3 4 5";
        // The C locale is passed in, so this check does not depend on the default locale.
        const QLocale c(QLocale::C);
        const QString date = c.toString(DecodeServerDate(p.m_strDate), QLocale::LongFormat);
        QCOMPARE(CUserInfoDlg::NetworkStatusText(p, c), expected.arg(date));
        // The limit itself still counts as an age: 1000 stays, 1001 becomes 0, and a negative
        // value passes through.
        QCOMPARE(CUserInfoDlg::ShownAge(1000), 1000);
        QCOMPARE(CUserInfoDlg::ShownAge(1001), 0);
        QCOMPARE(CUserInfoDlg::ShownAge(-1), -1);
    }

    void awayConfirm()
    {
        CAwayConfirmDlg dlg;
        // The message is longer than the dialog keeps, so the text read back must have exactly
        // kMaxAwayMessage characters.
        dlg.SetContact("Ann", "ann@example.com", QString(4000, u'x'));
        QCOMPARE(dlg.windowTitle(), "Are You Sure?");
        QCOMPARE(dlg.LabelText(),
                 "Ann (ann@example.com) seems to be away. The reason given is as follows:");
        QCOMPARE(dlg.AwayMessageText().size(), CAwayConfirmDlg::kMaxAwayMessage);
        QVERIFY(dlg.YesButton()->isDefault());
        // exec() blocks, so the click is queued beforehand and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, dlg.NoButton(), &QPushButton::click);
        QCOMPARE(dlg.exec(), int(CAwayConfirmDlg::No));
        QTimer::singleShot(0, dlg.YesButton(), &QPushButton::click);
        // The same dialog runs a second time, and its result must follow the new click and not the
        // earlier No.
        QCOMPARE(dlg.exec(), int(CAwayConfirmDlg::Yes));
    }

    void alertKeepsTheKeyboard()
    {
        QWidget owner;
        owner.setWindowTitle("owner");
        owner.show();
        QLineEdit typing;
        typing.show();
        typing.activateWindow();
        // Without an active window there is no keyboard focus to keep, and the checks below would
        // mean nothing.
        QVERIFY(QTest::qWaitForWindowActive(&typing));

        CAlertDlg alert(&owner, "Quorvantis", "Accept the file?");
        QCOMPARE(alert.windowTitle(), "Quorvantis");
        QCOMPARE(alert.QuestionText(), "Accept the file?");
        // The results are noted in the lambda and checked after Run(). A failing QVERIFY inside
        // the lambda would return before the OK click and leave the alert open. The flag "checked"
        // proves that the lambda ran at all.
        bool checked = false, shown = false, ownerBlocked = false;
        QWidget* active = nullptr;
        QTimer::singleShot(0, [&] {
            checked = true;
            shown = alert.isVisible();
            ownerBlocked = QApplication::activeModalWidget() == &alert;
            active = QApplication::activeWindow();
            // The keys go to whichever widget has the focus at that moment, so "abc" reaches the
            // edit line only if the alert did not take the focus.
            QTest::keyClicks(QApplication::focusWidget(), "abc");
            alert.OkButton()->click();
        });
        QCOMPARE(alert.Run(), int(CAlertDlg::Ok));
        QVERIFY(checked);
        QVERIFY(shown);
        QVERIFY(ownerBlocked);
        QCOMPARE(active, &typing);
        QCOMPARE(typing.text(), "abc");
        QVERIFY(!alert.isVisible());
        // Once Run() is back, the modal block on the other windows must be gone as well.
        QVERIFY(!QApplication::activeModalWidget());

        // Closing the window counts as Cancel.
        QTimer::singleShot(0, &alert, &QWidget::close);
        QCOMPARE(alert.Run(), int(CAlertDlg::Cancel));
        QVERIFY(!alert.isVisible());
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc include is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestContactDialogs)
#include "tst_ContactDialogs.moc"
