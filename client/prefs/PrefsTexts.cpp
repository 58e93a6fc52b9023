#include "prefs/PrefsTexts.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("Preferences", text);
}

} // namespace

namespace PrefsText {

QString SheetCaption()
{
    return Tr("Preferences");
}

QString PageTitle(PrefsRules::PrefPage page)
{
    using PrefsRules::PrefPage;
    switch (page) {
    case PrefPage::General:
        return Tr("General");
    case PrefPage::Incoming:
        return Tr("Incoming Messages");
    case PrefPage::User:
        return Tr("User");
    case PrefPage::Personal:
        return Tr("Personal");
    case PrefPage::BlockList:
        return Tr("Block List");
    case PrefPage::Connection:
        return Tr("Connection");
    case PrefPage::Misc:
        return Tr("Misc");
    }
    return QString();
}

QString InvalidEmail()
{
    return Tr("Please enter a valid email address.");
}

QString SelectItemFirst()
{
    return Tr("You must select an item first.");
}

QString EnterInteger()
{
    return Tr("Please enter an integer.");
}

QString EnterIntegerBetween(qint32 low, qint32 high)
{
    return Tr("Please enter an integer between %1 and %2.").arg(low).arg(high);
}

QString DisableCaption(bool rowEnabled)
{
    return rowEnabled ? Tr("Disable") : Tr("Enable");
}

QString NotSet()
{
    return Tr("Not set");
}

QString FontSize(qint32 points)
{
    return Tr("Font Size: %1").arg(points);
}

QString CommandLineServer(const QString& hostPort)
{
    return Tr("This run uses the server given on the command line (%1); the settings below "
              "apply from the next start without it.")
        .arg(hostPort);
}

QString SoundName(const QString& name)
{
    return QCoreApplication::translate("SoundEvent", name.toUtf8().constData());
}

} // namespace PrefsText
