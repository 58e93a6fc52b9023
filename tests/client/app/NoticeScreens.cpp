// Draws docs/notice.png: a held message told through the desktop's notification service, with
// the main window (its title counting the unread message) behind. The service is the tests'
// stand-in on a private bus, drawing each notice as a small popup in the screen's top right
// corner as a notification daemon would. Not a test; run it on a display with a window
// manager (Xvfb and openbox are enough):
//   cmake --build build --target notice_screens
//   DISPLAY=:99 build/bin/notice_screens docs

#include "FakeNotificationService.h"
#include "MainDlgFixture.h"

#include "app/widgets/DesktopNotifier.h"
#include "session/SessionWnd.h"
#include "ui/IconStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The popup a notification daemon shows for one notice.
QWidget* DrawNotice(const NotifyCall& call)
{
    auto* popup = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    popup->setFrameShape(QFrame::Box);
    popup->setStyleSheet(QStringLiteral("QFrame { background: #2b2f36; color: #f0f0f0; }"
                                        "QLabel { border: none; }"));
    auto* row = new QHBoxLayout(popup);
    auto* icon = new QLabel(popup);
    icon->setPixmap(CIconStore::ApplicationIcon().pixmap(48, 48));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* app = new QLabel(call.app, popup);
    app->setStyleSheet(QStringLiteral("color: #a0a8b0;"));
    auto* summary = new QLabel(QStringLiteral("<b>%1</b>").arg(call.summary.toHtmlEscaped()), popup);
    auto* body = new QLabel(call.body, popup);
    body->setTextFormat(Qt::PlainText);
    texts->addWidget(app);
    texts->addWidget(summary);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    popup->setFixedWidth(340);
    popup->adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    popup->move(screen.right() - popup->width() - 16, screen.top() + 16);
    popup->show();
    return popup;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantis"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvantis"));
    Packet::SetVersion(QStringLiteral("3.00"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    PrivateBus bus;
    if (!bus.IsUp())
        return 1;
    FakeNotificationService service;
    if (!service.Register(bus.Connect(QStringLiteral("service"))))
        return 1;
    CDesktopNotifier notifier(bus.Connect(QStringLiteral("client")));

    MainDlgHarness env;
    env.m_pNotifier = &notifier;
    CMainDlg& main = env.Make();
    main.Contacts().AddGroup(QStringLiteral("Friends"), true);
    main.Contacts().AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"),
                               QStringLiteral("Bob"));
    main.Session().SetPref(LongPref::PopupMessages, 0);
    main.resize(220, 420);
    main.move(40, 40);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;

    auto p = std::make_unique<Packet>();
    p->AddHeader(QStringLiteral("ann@example.com"), QStringLiteral("MESSAGE"),
                 QStringLiteral("bob@example.com"));
    for (const QString& text : {QStringLiteral("m1"), QString(),
                                QStringLiteral("Lunch at the usual place?\r\nI can book for 12:30."),
                                QString()})
        p->AddStringParam(text);
    main.Session().Dispatch(std::move(p));
    if (!QTest::qWaitFor([&] { return !service.m_listNotify.isEmpty(); }, 10000))
        return 1;
    std::unique_ptr<QWidget> popup(DrawNotice(service.m_listNotify.last()));
    QTest::qWait(500); // let the window manager draw its frames once
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, screen.width(), qMin(screen.height(), 520))
        .save(out + QStringLiteral("/notice.png"));
    return 0;
}
