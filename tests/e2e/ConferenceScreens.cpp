// Draws docs/conference-window.png and docs/conference-center.png: three users of the whole
// program in a public conference against a qvserverd of the build. Not a test; run it on a real
// display with a window manager, so the pictures show the windows as they stand on a desktop:
//   cmake --build build --target conference_screens
//   Xvfb :99 -screen 0 1024x768x24 & DISPLAY=:99 openbox &
//   QV_BUILD_BIN=build/bin DISPLAY=:99 build/bin/conference_screens docs

#include "ConferenceDesktops.h"

#include "conference/widgets/ChatInputEdit.h"
#include "conference/widgets/ConferenceCenterDlg.h"
#include "ui/IconButton.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTreeWidget>

using namespace ConferenceDesktops;

namespace {

// The directory the pictures go to. main() sets it from the first argument before the first
// Save(), which adds the slash and the file name.
QString g_strOut;

// The window with its frame, as the desktop shows it.
bool Save(QWidget* w, const QString& name)
{
    // The picture is cut out of the screen, not drawn by the widget, so a window lying on top
    // would show in it.
    w->raise();
    w->activateWindow();
    QTest::qWait(500); // let the window manager frame it and the window draw
    // Read after the wait, because the frame's size is known only once the window manager has
    // added it.
    const QRect frame = w->frameGeometry();
    const QPixmap shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                  frame.height());
    return shot.save(g_strOut + QLatin1Char('/') + name);
}

// A format of -1 leaves the buttons alone. Otherwise the button is clicked before typing and again
// after Return, so the format covers this one line.
void Say(CConferenceDlg* window, const QString& text, int format = -1, int size = 0)
{
    if (format >= 0)
        window->FormatButton(format)->click();
    window->SizeBox()->setCurrentIndex(size);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so it
    // is emitted by hand.
    emit window->SizeBox()->activated(size);
    QTest::keyClicks(window->Input(), text);
    QTest::keyClick(window->Input(), Qt::Key_Return);
    if (format >= 0)
        window->FormatButton(format)->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    g_strOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Done before the server process and the clients start, so that none of them picks up a proxy
    // from the environment.
    qunsetenv("http_proxy");

    ServerProcess server;
    if (!server.start()) {
        qWarning("qvserverd: %s", qPrintable(server.errorString()));
        return 1;
    }
    // Declared after the server and so destroyed before it: the clients go while qvserverd still
    // runs.
    Desktop ann(QStringLiteral("ann@example.com"));
    Desktop bob(QStringLiteral("bob@example.com"));
    Desktop carol(QStringLiteral("carol@example.com"));
    if (!ann.SignOn(server, bob.Email()) || !bob.SignOn(server, ann.Email()) ||
        !carol.SignOn(server, ann.Email()))
        return 1;
    for (Desktop* d : {&ann, &bob, &carol})
        d->Main().move(-2000, 0); // out of the pictures

    // Bob alone joins these two. With the Lounge they make up the three public conferences the
    // center is expected to list.
    for (const char* name : {"Quiz Night", "Hall"})
        bob.Core().Conferences().JoinConference(QLatin1String(name), QLatin1String(name),
                                                QString(), true);
    const QString lounge = QStringLiteral("Lounge");
    // The second argument becomes the description, and that is what Window() compares with the
    // caption below.
    for (Desktop* d : {&ann, &bob, &carol})
        d->Core().Conferences().JoinConference(lounge, lounge + QStringLiteral(" (Public)"),
                                               QString(), true);
    CConferenceDlg* annLounge = ann.Window(QStringLiteral("Lounge (Public)"));
    CConferenceDlg* bobLounge = bob.Window(QStringLiteral("Lounge (Public)"));
    CConferenceDlg* carolLounge = carol.Window(QStringLiteral("Lounge (Public)"));
    // The null checks come first because the wait reads annLounge. Nobody speaks until ann's list
    // holds all three people, so no line is sent before someone has arrived.
    if (!annLounge || !bobLounge || !carolLounge ||
        !QTest::qWaitFor([&] { return annLounge->Conference().People().Count() == 3; }, kWaitMs))
        return 1;

    Say(annLounge, QStringLiteral("Welcome to the lounge, everyone!"), 0);
    // The speakers have separate connections; the pause gives a line time to arrive before another
    // user answers it.
    QTest::qWait(100);
    Say(bobLounge, QStringLiteral("Thanks, ann. Is the quiz still on tonight?"));
    QTest::qWait(100);
    Say(carolLounge, QStringLiteral("It is, at eight."), 1, 2);
    QTest::qWait(100);
    Say(annLounge, QStringLiteral("Then see you both there"), 2);
    // No Return follows: the unfinished line is what makes bob's icon in ann's list show that he
    // is typing.
    QTest::keyClicks(bobLounge->Input(), QStringLiteral("I'll bring"));
    if (!QTest::qWaitFor(
            [&] {
                return annLounge->Transcript()->toPlainText().contains(
                           QStringLiteral("see you both")) &&
                       annLounge->Conference().People().IconOf(bob.Email()) == MemberIcon::Typing;
            },
            kWaitMs))
        return 1;

    annLounge->move(60, 40);
    annLounge->resize(600, 400);
    if (!QTest::qWaitForWindowExposed(annLounge) ||
        !Save(annLounge, QStringLiteral("conference-window.png")))
        return 1;

    ann.Core().Conferences().OpenCenter();
    CConferenceCenterDlg* center = ann.Windows().CenterWindow();
    if (!center || !QTest::qWaitFor([&] { return center->PublicList()->topLevelItemCount() == 3; },
                                    kWaitMs))
        return 1;
    // Ann's conference window covers y 40 to 440 without its frame, so the center at y 480 stands
    // below it.
    center->move(60, 480);
    // Selecting the conference fills the user list. first() needs a match, which the wait for
    // three entries has provided.
    center->PublicList()->findItems(lounge, Qt::MatchExactly).first()->setSelected(true);
    if (!QTest::qWaitFor([&] { return center->UsersList()->topLevelItemCount() == 3; }, kWaitMs) ||
        !Save(center, QStringLiteral("conference-center.png")))
        return 1;
    return 0;
}
