#include "app/CommandLine.h"
#include "app/Translations.h"
#include "app/widgets/QuorvantisApp.h"
#include "core/AppInfo.h"

#include <QApplication>

#include <cstdio>

namespace {

QStringList RawArguments(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version answer without a display.
    const CommandLine::Result early =
        CommandLine::Parse(RawArguments(argc, argv), AppInfo::publicPort());
    if (early.action == CommandLine::Action::ShowHelp ||
        early.action == CommandLine::Action::ShowVersion) {
        const QCoreApplication core(argc, argv); // the usage line names the program
        Translations::Install(Translations::ChosenLanguage(early.options.language));
        const CommandLine::Result answer =
            CommandLine::Parse(QCoreApplication::arguments(), AppInfo::publicPort());
        std::fputs(answer.text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication qapp(argc, argv);
    // Before the first text is made: windows take their texts when they are built.
    const QString language = Translations::ChosenLanguage(early.options.language);
    if (!Translations::Install(language))
        std::fprintf(stderr, "quorvantis: no translation for \"%s\"; showing English.\n",
                     language.toLocal8Bit().constData());
    // Qt has taken its own options (-platform, -display, ...) off the line by now.
    const CommandLine::Result parsed =
        CommandLine::Parse(QCoreApplication::arguments(), AppInfo::publicPort());
    if (parsed.action != CommandLine::Action::Run) {
        std::fprintf(stderr, "quorvantis: %s\nTry 'quorvantis --help'.\n",
                     parsed.text.toLocal8Bit().constData());
        return 2;
    }
    CQuorvantisApp app(parsed.options);
    return app.Run();
}
