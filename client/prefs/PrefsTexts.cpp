/*
 * Looks up the preferences' texts through Qt's translator at the time of each call and fills in
 * numbers and names after the lookup, so a translation may place them where its grammar needs
 * them.
 */
#include "prefs/PrefsTexts.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PrefsText", text);
}

} // namespace

namespace PrefsText {

QString SheetCaption()
{
    return tr("Preferences");
}

QString PageTitle(PrefsRules::PrefPage page)
{
    using PrefsRules::PrefPage;
    // There is no default branch, so a compiler can warn when an enumerator is left out; a value
    // outside the enum ends in the empty string below.
    switch (page) {
    case PrefPage::General:
        return tr("General");
    case PrefPage::Incoming:
        return tr("Incoming Messages");
    case PrefPage::User:
        return tr("User");
    case PrefPage::Personal:
        return tr("Personal");
    case PrefPage::BlockList:
        return tr("Block List");
    case PrefPage::Connection:
        return tr("Connection");
    case PrefPage::Misc:
        return tr("Misc");
    }
    return QString();
}

QString InvalidEmail()
{
    return tr("Please enter a valid email address.");
}

QString SelectItemFirst()
{
    return tr("You must select an item first.");
}

QString EnterInteger()
{
    return tr("Please enter an integer.");
}

QString EnterIntegerBetween(qint32 low, qint32 high)
{
    // The first arg() fills %1 and the second %2: 1 and 60 give "Please enter an integer between 1
    // and 60."
    return tr("Please enter an integer between %1 and %2.").arg(low).arg(high);
}

QString DisableCaption(bool rowEnabled)
{
    // The caption names what the button will do, so it is the opposite of the row's state.
    return rowEnabled ? tr("Disable") : tr("Enable");
}

QString NotSet()
{
    return tr("Not set");
}

QString FontSize(qint32 points)
{
    return tr("Font Size: %1").arg(points);
}

QString CommandLineServer(const QString& hostPort)
{
    return tr("This run uses the server given on the command line (%1); the settings below "
              "apply from the next start without it.")
        .arg(hostPort);
}

QString SoundName(const QString& name)
{
    // The key is known only at run time; a name without a translation comes back unchanged.
    return QCoreApplication::translate("SoundEvent", name.toUtf8().constData());
}

} // namespace PrefsText
