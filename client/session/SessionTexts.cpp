/*
 * Builds the session's texts on demand: each function passes English literals through the local tr
 * helper, which looks them up under one shared context, and some then add a count, nickname or
 * address. No result is kept, so a translator installed later takes effect from the next call.
 */
#include "session/SessionTexts.h"

#include <QCoreApplication>

namespace {

// The context is part of the lookup key and must match the translation files; without an entry Qt
// returns the English text itself.
QString tr(const char* text)
{
    return QCoreApplication::translate("SessionTexts", text);
}

} // namespace

namespace SessionTexts {

QString NotConnected()
{
    return tr("Not connected.");
}

QString FindingServer()
{
    return tr("Finding a server. . .");
}

QString ErrorFindingServer()
{
    return tr("Error finding a server.\nPlease try again later.");
}

QString MessagesNotSent(int count)
{
    if (count == 1)
        return tr("One message you sent could not be delivered, because the connection to the "
                  "Quorvantis server was lost before it went out.");
    // The number goes in after the lookup, so one translation serves every count and may place %1
    // where its grammar needs it. A count of 0 also takes this form.
    return tr("%1 messages you sent could not be delivered, because the connection to the "
              "Quorvantis server was lost before they went out.")
        .arg(count);
}

QString Connecting()
{
    return tr("Connecting. . .");
}

QString VerifyingIdentity()
{
    return tr("Verifying identity. . .");
}

QString ReceivingPreferences()
{
    return tr("Receiving preferences. . .");
}

QString CheckingOfflineMessages()
{
    return tr("Checking for offline messages...");
}

QString WrongPassword()
{
    return tr("Wrong password.");
}

QString NotInDb()
{
    return tr("Not in DB.");
}

QString NotRegistered()
{
    return tr("You are not registered.");
}

QString LoggingOff()
{
    return tr("Logging off. . .");
}

QString CouldNotConnect()
{
    return tr("Could not connect to a server.\r\nPlease try again later.");
}

QString Reconnecting()
{
    return tr("Reconnecting. . .");
}

QString ServerNotContacted()
{
    return tr("A Quorvantis server could not be contacted. Please try again later.");
}

QString LoggedIn(const QString& nickname)
{
    // The leading space belongs to the translated part; the nickname itself is not looked up.
    return nickname + tr(" logged in. . .");
}

QString LoggedOut(const QString& nickname)
{
    return nickname + tr(" logged out. . .");
}

QString StatusEntryText(StatusEntry entry)
{
    // Offline leaves the switch and shares the last return with any value outside the enum, so a
    // text always comes back.
    switch (entry) {
    case StatusEntry::Online:
        return tr("Online");
    case StatusEntry::Away:
        return tr("Away");
    case StatusEntry::Back:
        return tr("Back");
    case StatusEntry::Hidden:
        return tr("Hidden");
    case StatusEntry::Visible:
        return tr("Visible");
    case StatusEntry::Offline:
        break;
    }
    return tr("Offline");
}

QString TrayToolTip(const QString& signedOnEmail)
{
    const QString product = tr("Quorvantis");
    if (signedOnEmail.isEmpty())
        return product;
    return product + tr(" - ") + signedOnEmail;
}

} // namespace SessionTexts
