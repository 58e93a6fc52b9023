/*
 * Builds one window on request from its name and returns it shown, or null when it can't be
 * brought up. Desktop lends its fields to the windows as their services: simple dialogs are made
 * directly and held in owned, while the others are opened through the main window's parts, the
 * messaging windows or the conference controller. Where a window fills itself from the server, the
 * reply is registered first and the event loop then runs until the data has arrived. QuietDesk
 * takes the calls that conference code makes to the rest of the program and does nothing with
 * them. The destructor takes everything down in a fixed order.
 */
#pragma once

// Every window of the program, opened the way the program opens it, over one signed-on
// session and the fake server: for the tests that go through all windows (the keyboard, the
// translation). A new window gets a name in Names() and a branch in Open().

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

#include <QApplication>
#include <QTreeWidget>

#include <memory>

namespace {

// The conference windows open nothing elsewhere here.
class QuietDesk : public IConferenceDesk, public IInvitationHost
{
public:
    // An empty list, so conference code that asks who is online finds nobody.
    ConferencePersons OnlineContacts() override { return {}; }
    void OpenComposer(const QString&, const QString&) override {}
    void OpenUserInfo(const QString&, const QString&, QWidget*) override {}
    void AddToContactList(const QString&, const QString&, QWidget*) override {}
    // The invitation is left untouched here, as in the two handlers below, so a button pressed in
    // the invitation window has no effect through the desk.
    void AcceptInvitation(CConferenceInvitation&, bool) override {}
    void DeclineInvitation(CConferenceInvitation&) override {}
    void InvitationGone(CConferenceInvitation&) override {}
};

// The program's windows over one signed-on session and the fake server.
struct Desktop : WindowsWire
{
    // Declared ahead of the conference objects and owned, because they keep using it; members die
    // in reverse order, so the desk outlives them.
    QuietDesk desk;
    std::unique_ptr<CConferenceWindows> conferenceWindows;
    std::unique_ptr<CConferenceController> conferences;
    // Creates the controller and its windows together on the first call and returns the same
    // controller afterwards. Until then conferenceWindows is null too, so code that needs it must
    // call this first.
    CConferenceController& Conferences()
    {
        if (!conferences) {
            // The windows come first because the controller's services below dereference this
            // pointer.
            conferenceWindows = std::make_unique<CConferenceWindows>(desk, *h.m_pSettings);
            conferences = std::make_unique<CConferenceController>(CConferenceController::Services{
                h.Session(), *conferenceWindows, h.m_sounds, *h.m_pSettings});
        }
        return *conferences;
    }

    // The program's own composition for the main window: its screen, then its core object.
    std::unique_ptr<CQuorvantisClient> core;
    std::unique_ptr<CWidgetUi> ui;
    // Borrowed from ui, which must stay alive while this is used; null until the main window has
    // been opened.
    CMainDlg* main = nullptr;
    RecordingSessionLink unanswered; // a session whose wait the user cancels
    // Has to stand before prefs, which is handed a reference to it when it is initialised.
    RecordingPrefsUi prefsUi;
    CPrefsController prefs{{h.Session(), h.m_contacts, *h.m_pSettings, h.m_sounds, prefsUi}};
    std::unique_ptr<QWidget> owned; // a window made here rather than by the program

    Desktop() { unanswered.m_bWaitAnswered = false; }
    // The order is spelled out because the implicit one differs: reverse declaration order would
    // destroy ui and core before the conference objects, and the controller before its windows.
    // The window in owned goes first, since it may still refer to the desk, prefs or unanswered.
    ~Desktop()
    {
        owned.reset();
        conferenceWindows.reset();
        conferences.reset();
        ui.reset();
        core.reset();
    }

    // Takes ownership and shows the window without blocking. The window held before is deleted, so
    // a pointer from an earlier call dangles after the next one. The concrete type is returned so
    // that a caller can go on to set the dialog up.
    template <typename T> T* Own(T* window)
    {
        owned.reset(window);
        window->show();
        return window;
    }

    // Finds a window that the program made itself and did not hand back. Hidden windows are
    // skipped, and null means none of this type is showing. With two of one type visible, the
    // first in Qt's list wins, and that order is not something to rely on.
    template <typename T> static T* Visible()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                return t;
        return nullptr;
    }

    // Every name Open() knows.
    static QStringList Names()
    {
        return {
            QStringLiteral("main window"), QStringLiteral("login"), QStringLiteral("new user"),
            QStringLiteral("welcome"), QStringLiteral("change password"), QStringLiteral("about"),
            QStringLiteral("away confirmation"), QStringLiteral("alert"),
            QStringLiteral("composer"), QStringLiteral("message window"), QStringLiteral("log"),
            QStringLiteral("user information"), QStringLiteral("find"),
            QStringLiteral("conference window"), QStringLiteral("conference center"),
            QStringLiteral("create conference"), QStringLiteral("conference invitation"),
            QStringLiteral("preferences"), QStringLiteral("pick names"),
            QStringLiteral("online users")
        };
    }

    // The caller never owns the result. Null covers both an unknown name and a wait that ran out,
    // so a test should check the pointer before using it.
    QWidget* Open(const QString& name)
    {
        if (name == QLatin1String("main window")) {
            // The screen and the core need each other: the core takes the screen in its
            // constructor, so the screen is built first and learns of the core through Attach().
            ui = std::make_unique<CWidgetUi>(
                MainDlgServices{*h.m_pSettings, h.m_sounds, browser, h.m_password});
            core = std::make_unique<CQuorvantisClient>(
                ClientServices{*h.m_pSettings, h.m_password, h.m_sounds, browser, h.m_sampler,
                               h.m_clock},
                *ui);
            ui->Attach(*core);
            main = ui->MainWindow();
            // The group is added before the contact that names it, so the list has something in it
            // to go through.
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
            // The current time, so what the window shows for it changes from run to run.
            data.m_time = QDateTime::currentDateTime();
            data.m_bActivate = true;
            windows.ShowMessageWindowOver(data, nullptr);
            return Visible<CMessageDlg>();
        }
        if (name == QLatin1String("log")) {
            // Registered before the log is requested, so that the reply is ready when the request
            // goes out. It carries the same key that OpenLog() is given below.
            Answer(QStringLiteral("REQUESTLOG"),
                   [] { return ServerPacket(QStringLiteral("LOGDONE")).Str(AllLogKey()).Take(); });
            windows.Controller().OpenLog(AllLogKey(), QString());
            // Runs the event loop for up to ten seconds and stops as soon as the count is right.
            // The test is for exactly 1, so a Desktop on which a wait dialog had closed before
            // would reach 2 here and time out.
            if (!QTest::qWaitFor([&] { return h.m_ui.m_nWaitDialogsClosed == 1; }, 10000))
                return nullptr;
            return Visible<CLogDlg>();
        }
        if (name == QLatin1String("user information")) {
            // Given the session whose wait is not answered, instead of the signed-on one that
            // other windows use.
            return Own(new CUserInfoDlg(kBob, QStringLiteral("Bob"), unanswered, browser));
        }
        if (name == QLatin1String("find"))
            return Own(new CFindDlg(windows));
        if (name == QLatin1String("conference window")) {
            // There is no wait after this call: the window has to be visible by the time it
            // returns, or the lookup below gives null.
            Conferences().JoinConference(QStringLiteral("Room"), QStringLiteral("Room"), QString(),
                                         true);
            return Visible<CConferenceDlg>();
        }
        if (name == QLatin1String("conference center")) {
            Answer(QStringLiteral("REQUESTPUBLICCHATS"), [] {
                return ServerPacket(QStringLiteral("PUBLICCHATS")).Str(QStringLiteral("Room")).Take();
            });
            Conferences().OpenCenter();
            // Safe to dereference only because Conferences() on the line above has created the
            // windows.
            CConferenceCenterDlg* center = conferenceWindows->CenterWindow();
            // The null check comes first so that the wait never touches a missing window. The
            // reply lists one room, hence one top-level row: 0 rows before it arrives, 1 after.
            if (!center ||
                !QTest::qWaitFor([&] { return center->PublicList()->topLevelItemCount() == 1; },
                                 10000))
                return nullptr;
            return center;
        }
        if (name == QLatin1String("create conference"))
            return Own(new CCreateConferenceDlg);
        if (name == QLatin1String("conference invitation")) {
            // The dialog takes over the invitation, which reports to desk; desk lives longer than
            // the dialog, as owned is cleared first in the destructor.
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
            // One user in the reply, id then name, gives the single row that the wait below looks
            // for; adding a user here means changing that count as well.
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

} // namespace
