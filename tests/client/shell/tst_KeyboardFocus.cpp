// Every window from the keyboard alone: Tab walks every enabled control once, in reading
// order, and comes back to where it started; Shift+Tab walks the same way back; each dialog
// has the default button a user expects; Tab in a message field moves on instead of typing.

#include "MessagingWindowsWire.h"
#include "app/QuorvantisClient.h"
#include "app/widgets/WidgetUi.h"
#include "conference/ConferenceController.h"
#include "conference/ConferenceTexts.h"
#include "conference/widgets/ConferenceCenterDlg.h"
#include "conference/widgets/ConferenceDesk.h"
#include "conference/widgets/ConferenceDlg.h"
#include "conference/widgets/ConferenceInviteDlg.h"
#include "conference/widgets/ConferenceWindows.h"
#include "conference/widgets/CreateConferenceDlg.h"
#include "conference/widgets/PickNamesDlg.h"

#include "contacts/widgets/ContactListCtrl.h"
#include "contacts/widgets/AlertDlg.h"
#include "contacts/widgets/AwayConfirmDlg.h"
#include "messaging/widgets/FindDlg.h"
#include "messaging/widgets/LogDlg.h"
#include "messaging/LogRules.h"
#include "messaging/widgets/MessageDlg.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/OnlineUsersDlg.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "prefs/PrefsController.h"
#include "prefs/widgets/PrefSheet.h"
#include "contacts/widgets/UserInfoDlg.h"
#include "shell/widgets/AboutDlg.h"
#include "core/BrowserLauncher.h"
#include "shell/widgets/ChangePasswordDlg.h"
#include "shell/widgets/LoginDlg.h"
#include "shell/widgets/MainDlg.h"
#include "shell/widgets/NewUserDlg.h"
#include "shell/widgets/WelcomeDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The conference windows open nothing elsewhere here.
class QuietDesk : public IConferenceDesk, public IInvitationHost
{
public:
    ConferencePersons OnlineContacts() override { return {}; }
    void OpenComposer(const QString&, const QString&) override {}
    void OpenUserInfo(const QString&, const QString&, QWidget*) override {}
    void AddToContactList(const QString&, const QString&, QWidget*) override {}
    void AcceptInvitation(CConferenceInvitation&, bool) override {}
    void DeclineInvitation(CConferenceInvitation&) override {}
    void InvitationGone(CConferenceInvitation&) override {}
};

// The program's windows over one signed-on session and the fake server.
struct Desktop : WindowsWire
{
    QuietDesk desk;
    std::unique_ptr<CConferenceWindows> conferenceWindows;
    std::unique_ptr<CConferenceController> conferences;
    CConferenceController& Conferences()
    {
        if (!conferences) {
            conferenceWindows = std::make_unique<CConferenceWindows>(desk, *h.m_pSettings);
            conferences = std::make_unique<CConferenceController>(CConferenceController::Services{
                h.Session(), *conferenceWindows, h.m_sounds, *h.m_pSettings});
        }
        return *conferences;
    }

    // The program's own composition for the main window: its screen, then its core object.
    std::unique_ptr<CQuorvantisClient> core;
    std::unique_ptr<CWidgetUi> ui;
    CMainDlg* main = nullptr;
    RecordingSessionLink unanswered; // a session whose wait the user cancels
    RecordingPrefsUi prefsUi;
    CPrefsController prefs{{h.Session(), h.m_contacts, *h.m_pSettings, h.m_sounds, prefsUi}};
    std::unique_ptr<QWidget> owned; // a window made here rather than by the program

    Desktop() { unanswered.m_bWaitAnswered = false; }
    ~Desktop()
    {
        owned.reset();
        conferenceWindows.reset();
        conferences.reset();
        ui.reset();
        core.reset();
    }

    template <typename T> T* Own(T* window)
    {
        owned.reset(window);
        window->show();
        return window;
    }

    template <typename T> static T* Visible()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                return t;
        return nullptr;
    }

    QWidget* Open(const QString& name)
    {
        if (name == QLatin1String("main window")) {
            ui = std::make_unique<CWidgetUi>(
                MainDlgServices{*h.m_pSettings, h.m_sounds, browser, h.m_password});
            core = std::make_unique<CQuorvantisClient>(
                ClientServices{*h.m_pSettings, h.m_password, h.m_sounds, browser, h.m_sampler,
                               h.m_clock},
                *ui);
            ui->Attach(*core);
            main = ui->MainWindow();
            main->Contacts().AddGroup(QStringLiteral("Friends"), true);
            main->Contacts().AddContact(QStringLiteral("Friends"), kBob, QStringLiteral("Bob"));
            main->Contacts().SetContactOnline(kBob, false);
            main->resize(220, 500);
            main->show();
            return main;
        }
        if (name == QLatin1String("login"))
            return Own(new CLoginDlg(*h.m_pSettings));
        if (name == QLatin1String("new user"))
            return Own(new CNewUserDlg({}));
        if (name == QLatin1String("welcome"))
            return Own(new CWelcomeDlg(*h.m_pSettings, QStringLiteral("http://proxy:3128/")));
        if (name == QLatin1String("change password"))
            return Own(new CChangePasswordDlg(QStringLiteral("pw"), {}));
        if (name == QLatin1String("about"))
            return Own(new CAboutDlg);
        if (name == QLatin1String("away confirmation")) {
            auto* dlg = Own(new CAwayConfirmDlg);
            dlg->SetContact(QStringLiteral("Bob"), kBob, QStringLiteral("at lunch"));
            return dlg;
        }
        if (name == QLatin1String("alert"))
            return Own(new CAlertDlg(nullptr, QStringLiteral("Quorvantis"), QStringLiteral("?")));
        if (name == QLatin1String("composer")) {
            CSendMessageDlg* composer =
                windows.OpenComposer(QString(), MakeReplyQuote(QStringLiteral("hi")));
            return composer;
        }
        if (name == QLatin1String("message window")) {
            MessageWindowData data;
            data.m_strSender = kBob;
            data.m_strSenderDisplay = QStringLiteral("Bob (bob@example.com)");
            data.m_body.m_strText = QStringLiteral("hello");
            data.m_body.m_strId = QStringLiteral("m1");
            data.m_time = QDateTime::currentDateTime();
            data.m_bActivate = true;
            windows.ShowMessageWindowOver(data, nullptr);
            return Visible<CMessageDlg>();
        }
        if (name == QLatin1String("log")) {
            Answer(QStringLiteral("REQUESTLOG"),
                   [] { return ServerPacket(QStringLiteral("LOGDONE")).Str(AllLogKey()).Take(); });
            windows.Controller().OpenLog(AllLogKey(), QString());
            if (!QTest::qWaitFor([&] { return h.m_ui.m_nWaitDialogsClosed == 1; }, 10000))
                return nullptr;
            return Visible<CLogDlg>();
        }
        if (name == QLatin1String("user information")) {
            return Own(new CUserInfoDlg(kBob, QStringLiteral("Bob"), unanswered, browser));
        }
        if (name == QLatin1String("find"))
            return Own(new CFindDlg(windows));
        if (name == QLatin1String("conference window")) {
            Conferences().JoinConference(QStringLiteral("Room"), QStringLiteral("Room"), QString(),
                                         true);
            return Visible<CConferenceDlg>();
        }
        if (name == QLatin1String("conference center")) {
            Answer(QStringLiteral("REQUESTPUBLICCHATS"), [] {
                return ServerPacket(QStringLiteral("PUBLICCHATS")).Str(QStringLiteral("Room")).Take();
            });
            Conferences().OpenCenter();
            CConferenceCenterDlg* center = conferenceWindows->CenterWindow();
            if (!center ||
                !QTest::qWaitFor([&] { return center->PublicList()->topLevelItemCount() == 1; },
                                 10000))
                return nullptr;
            return center;
        }
        if (name == QLatin1String("create conference"))
            return Own(new CCreateConferenceDlg);
        if (name == QLatin1String("conference invitation")) {
            auto* dlg = Own(new CConferenceInviteDlg(std::make_unique<CConferenceInvitation>(
                desk, InvitationData{QStringLiteral("Room"), kBob, QStringLiteral("Bob"),
                                     QStringLiteral("Room"), QString()},
                false)));
            dlg->activateWindow(); // it comes up without the keyboard; the user clicks it
            return dlg;
        }
        if (name == QLatin1String("preferences"))
            return Own(new CPrefSheet(prefs));
        if (name == QLatin1String("pick names"))
            return Own(new CPickNamesDlg(ConferenceText::InvitePrompt(),
                                         {{kBob, QStringLiteral("Bob")}}));
        if (name == QLatin1String("online users")) {
            Answer(QStringLiteral("BROWSEONLINE"), [] {
                return ServerPacket(QStringLiteral("ONLINEUSERS"))
                    .Str(kBob)
                    .Str(QStringLiteral("Bob"))
                    .Take();
            });
            COnlineUsersDlg* online = windows.OpenOnlineUsers();
            if (!QTest::qWaitFor([&] { return online->List()->topLevelItemCount() == 1; }, 10000))
                return nullptr;
            return online;
        }
        return nullptr;
    }
};

QString Plain(QString text)
{
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// How a user would name a control: its caption, its accessible name, or its label.
QString Describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("<nothing>");
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
        return Plain(button->text());
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (label->buddy() == w)
            return Plain(label->text());
    return QString::fromLatin1(w->metaObject()->className());
}

// The control that stands for w in the chain (a combo box for its line edit, and the like).
QWidget* Stop(QWidget* w)
{
    while (w && w->parentWidget() && !w->isWindow() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Every control of the window a Tab should reach.
QSet<QWidget*> TabStops(QWidget* window)
{
    QSet<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.insert(Stop(w));
    }
    return stops;
}

// The controls the keyboard focus visits, from the current one, until it comes back.
QList<QWidget*> Walk(Qt::KeyboardModifiers modifiers, int limit)
{
    QList<QWidget*> visited;
    QWidget* first = Stop(QApplication::focusWidget());
    QWidget* at = first;
    for (int i = 0; i < limit && at; ++i) {
        visited << at;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        at = Stop(QApplication::focusWidget());
        if (at == first)
            return visited;
    }
    visited << at; // never came back
    return visited;
}

QStringList Names(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (QWidget* w : widgets)
        names << Describe(w);
    return names;
}

} // namespace

class TestKeyboardFocus : public QObject
{
    Q_OBJECT

private slots:
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void composerAsksBeforeEscapeDropsText();
};

void TestKeyboardFocus::tabReachesEveryControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");  // from where the focus is when the window opens
    QTest::addColumn<QString>("defaultButton"); // empty: none (not a dialog, or on purpose)

    QTest::newRow("main window")
        << "main window"
        << QStringList{"Contacts", "Show Offline", "Conference", "Find", "Add", "Advertisement",
                       "Status", "Away"}
        << "";
    QTest::newRow("login") << "login"
                           << QStringList{"Email", "Password", "Save Password", "Auto logon",
                                          "OK", "New User...", "Cancel"}
                           << "OK";
    QTest::newRow("new user")
        << "new user"
        << QStringList{"Email",      "Nickname",  "Password", "Age",   "City",
                       "Company",    "County",    "First Name", "Gender", "Last Name",
                       "State",      "Home Page", "Submit",   "Cancel"}
        << "Submit";
    QTest::newRow("welcome") << "welcome"
                             << QStringList{"Use Proxy", "HTTP Proxy Server", "HTTP Proxy Port",
                                            "OK", "Cancel"}
                             << "OK";
    QTest::newRow("change password")
        << "change password" << QStringList{"Old Password", "New Password", "OK", "Cancel"}
        << "OK";
    QTest::newRow("about") << "about" << QStringList{"OK"} << "OK";
    QTest::newRow("away confirmation") << "away confirmation" << QStringList{"Yes", "No"} << "Yes";
    // The alert comes up without the keyboard: a key meant for another window must not
    // answer it, so it has no default button.
    QTest::newRow("alert") << "alert" << QStringList{"OK", "Cancel"} << "";
    QTest::newRow("composer") << "composer"
                              << QStringList{"Message", "Quoted text", "Contacts",
                                             "Send If Offline", "Cancel", "OK"}
                              << "OK";
    QTest::newRow("message window")
        << "message window"
        << QStringList{"Message", "Conf", "Block", "Forw", "Reply", "Close"} << "Close";
    QTest::newRow("log") << "log"
                         << QStringList{"Messages", "Save...", "Search text", "Search", "Done",
                                        "Remove"}
                         << "Search";
    QTest::newRow("user information") << "user information" << QStringList{"GO!", "OK"} << "OK";
    QTest::newRow("conference window")
        << "conference window"
        << QStringList{"Message", "ZIRV",      "Transcript", "People", "Bold",
                       "Italic",  "Underline", "Font",       "Size",   "Join / Create"}
        << "";
    QTest::newRow("conference center")
        << "conference center" << QStringList{"Public Conferences", "Users", "Create", "Join", "Close"}
        << "Join";
    QTest::newRow("create conference")
        << "create conference"
        << QStringList{"Conference Name", "Public", "OK", "Cancel"} << "OK";
    QTest::newRow("conference invitation")
        << "conference invitation"
        << QStringList{"Yes", "No", "Always accept conference invitations"} << "Yes";
    QTest::newRow("preferences")
        << "preferences"
        << QStringList{"Pages", "Choose...", "Main window always on top", "Idle Timeout (min)",
                       "Save Password", "Auto logon", "Sounds", "Test Sound. . .", "Disable",
                       "Browse. . .", "Defaults", "OK", "Cancel"}
        << "OK";
    QTest::newRow("pick names") << "pick names" << QStringList{"Names", "OK", "Cancel"} << "OK";
    QTest::newRow("find") << "find"
                          << QStringList{"Email", "Nickname", "First Name", "Last Name", "Lookup",
                                         "Done", "Results"}
                          << "Lookup";
    QTest::newRow("online users") << "online users"
                                  << QStringList{"Online users", "Refresh", "Close"} << "Close";
}

void TestKeyboardFocus::tabReachesEveryControl()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    QFETCH(QString, defaultButton);
    Desktop d;
    QVERIFY(d.SignOn());
    QWidget* w = d.Open(window);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == w);

    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        QStringList defaults;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isDefault())
                defaults << Describe(b);
        QCOMPARE(defaults, defaultButton.isEmpty() ? QStringList() : QStringList{defaultButton});
    }

    const QList<QWidget*> forward = Walk(Qt::NoModifier, 2 * order.size() + 10);
    QCOMPARE(Names(forward), order);
    // Nothing enabled is left out of the walk.
    const QSet<QWidget*> stops = TabStops(w);
    QStringList missed;
    for (QWidget* stop : stops)
        if (!forward.contains(stop))
            missed << Describe(stop);
    QCOMPARE(missed, QStringList());

    QList<QWidget*> back = Walk(Qt::ShiftModifier, 2 * order.size() + 10);
    QList<QWidget*> expected{forward.first()};
    for (qsizetype i = forward.size() - 1; i > 0; --i)
        expected << forward[i];
    QCOMPARE(Names(back), Names(expected));

    // In the main window Tab lands on a contact, not only on a group header.
    if (d.main) {
        QCOMPARE(QApplication::focusWidget(), d.main->Pane());
        const ContactEntry* current = d.main->Pane()->CurrentEntry();
        QVERIFY(current);
        QCOMPARE(current->m_strEmail, Desktop::kBob);
    }
}

void TestKeyboardFocus::composerAsksBeforeEscapeDropsText()
{
    Desktop d;
    QVERIFY(d.SignOn());
    QPointer<CSendMessageDlg> composer = d.windows.OpenComposer();
    QTest::keyClicks(composer->MessageEdit(), QStringLiteral("half a thought"));
    // Tab moves on rather than typing a tab.
    composer->MessageEdit()->setFocus();
    QTest::keyClick(composer->MessageEdit(), Qt::Key_Tab);
    QCOMPARE(composer->MessageEdit()->toPlainText(), QStringLiteral("half a thought"));

    QStringList asked;
    const auto escapeAnswering = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, [&, answer] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked << box->text();
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            box->button(answer)->click();
        });
        QTest::keyClick(composer->MessageEdit(), Qt::Key_Escape);
    };
    escapeAnswering(QMessageBox::No);
    QVERIFY(!composer.isNull() && composer->isVisible());
    QCOMPARE(composer->MessageEdit()->toPlainText(), QStringLiteral("half a thought"));
    escapeAnswering(QMessageBox::Yes);
    QTRY_VERIFY(composer.isNull());
    QCOMPARE(asked, QStringList(2, QStringLiteral("Discard the message you are writing?")));
}

QTEST_MAIN(TestKeyboardFocus)
#include "tst_KeyboardFocus.moc"
