// Shows where the windows open on a real display with a window manager, for a look with
// xwininfo and a screenshot (not a test):
//   cmake --build build --target placement_screens
//   DISPLAY=:99 build/bin/placement_screens login|composer|wait [seconds]
// It prints each window's frame as the program sees it once the manager has framed it.

#include "MainDlgFixture.h"

#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "session/SessionWnd.h"
#include "shell/widgets/LoginDlg.h"
#include "shell/widgets/WaitDlg.h"
#include "ui/BaseDlg.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void Report(const char* name, const QWidget* w)
{
    const QRect f = w->frameGeometry();
    std::printf("%s frame %d,%d %dx%d\n", name, f.x(), f.y(), f.width(), f.height());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("login");
    const int seconds = argc > 2 ? atoi(argv[2]) : 5;

    MainDlgHarness env;
    env.Settings().Set(SettingKey::LastX, 700);
    env.Settings().Set(SettingKey::LastY, 200);
    env.Settings().Set(SettingKey::LastSendX, -1); // what the composer used to store
    env.Settings().Set(SettingKey::LastSendY, -20);
    CMainDlg& main = env.Make();
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    QTest::qWait(300);
    Report("main", &main);

    if (mode == QStringLiteral("login")) {
        auto* login = new CLoginDlg(env.Settings(), &main);
        login->SetFields(LoginRequest{QStringLiteral("ann@example.com"), {}, false, true}, {});
        login->show();
        QTest::qWait(800);
        Report("login", login);
    } else if (mode == QStringLiteral("composer")) {
        CSendMessageDlg* composer = main.Messaging().OpenComposer();
        QTest::qWait(800);
        Report("composer", composer);
    } else if (mode == QStringLiteral("wait")) {
        // A window that waits for the server, away from the main window.
        auto* owner = new CBaseDlg(nullptr, Qt::Window);
        owner->setWindowTitle(QStringLiteral("Online Users"));
        (new QVBoxLayout(owner))->addWidget(new QLabel(QStringLiteral("waiting..."), owner));
        owner->resize(380, 420);
        owner->PlaceFrameAt(QPoint(100, 150));
        owner->show();
        QTest::qWait(500);
        Report("owner", owner);
        QTimer::singleShot(800, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<CWaitDlg*>(w); dlg && dlg->isVisible())
                    Report("wait", dlg);
        });
        QTimer::singleShot(seconds * 1000, &main, [&main] { main.CloseWaitDialog(); });
        main.RunWaitDialog();
        QTest::qWait(300);
        std::printf("active after the wait: %s\n",
                    QApplication::activeWindow()
                        ? qPrintable(QApplication::activeWindow()->windowTitle())
                        : "none");
        return 0;
    }
    QTest::qWait(seconds * 1000);
    return 0;
}
