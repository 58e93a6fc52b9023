// Draws docs/pseudo-main-window.png and docs/pseudo-preferences.png: two windows under the
// pseudo-translation, every text bracketed and longer. Not a test; run it on a display with a
// window manager, so the pictures show the windows framed as on a desktop:
//   cmake --build build --target pseudo_screens
//   Xvfb :99 -screen 0 1024x768x24 & DISPLAY=:99 openbox &
//   DISPLAY=:99 build/bin/pseudo_screens docs

#include "EveryWindow.h"
#include "app/Translations.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

// The window with its frame, as the desktop shows it.
bool Save(QWidget* w, const QString& path)
{
    w->raise();
    w->activateWindow();
    QTest::qWait(500); // let the window manager frame it and the window draw
    const QRect frame = w->frameGeometry();
    return w->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!Translations::Install(QStringLiteral("pseudo")))
        return 1;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const struct
    {
        const char* window;
        const char* file;
    } pictures[] = {{"main window", "pseudo-main-window.png"},
                    {"preferences", "pseudo-preferences.png"}};
    for (const auto& picture : pictures) {
        Desktop desktop;
        if (!desktop.SignOn())
            return 1;
        QWidget* w = desktop.Open(QString::fromLatin1(picture.window));
        if (!w || !Save(w, dir + QLatin1Char('/') + QLatin1String(picture.file)))
            return 1;
    }
    return 0;
}
