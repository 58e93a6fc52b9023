/*
 * Picks a language and installs the matching catalogues on the running application, which must
 * exist before Install is called. Each helper creates a translator, loads it, and either installs
 * it or deletes it. Qt searches the translator installed last first, so the program's own
 * catalogue, installed after Qt's, wins where both have a text.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Translations {

namespace {

const QString kFolder = QStringLiteral(":/i18n");
const QString kName = QStringLiteral("quorvantis");

// The application owns the translator, so it lives as long as the texts it gives.
bool InstallFile(const QString& file)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool InstallLocale(const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

QString ChosenLanguage(const QString& commandLine)
{
    if (!commandLine.isEmpty())
        return commandLine;
    return qEnvironmentVariable("QV_LANG");
}

bool Install(const QString& language)
{
    if (!QCoreApplication::instance())
        return false;
    // The pseudo-language is the program's own; Qt has no catalogue for it.
    if (language == QLatin1String("pseudo"))
        return InstallFile(kFolder + QLatin1Char('/') + kName + QStringLiteral("_pseudo"));
    const QLocale locale = language.isEmpty() ? QLocale::system() : QLocale(language);
    // The result is dropped: without Qt's catalogue the program's own texts can still be
    // translated.
    InstallLocale(locale, QStringLiteral("qtbase"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    const bool own = InstallLocale(locale, kName, kFolder);
    // An asked-for "xx" without a catalogue gives false; an empty language gives true even when
    // the desktop's locale has none.
    return own || language.isEmpty();
}

} // namespace Translations
