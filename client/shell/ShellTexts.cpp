/*
 * Looks up each text through QCoreApplication::translate at the moment it is asked for, so a
 * translator installed later takes effect on the next call. Without a matching translation the
 * English source text comes back.
 */
#include "shell/ShellTexts.h"

#include <QCoreApplication>

namespace {

// Free functions have no class to supply a context, so it is fixed here; translations must be
// filed under "ShellTexts".
QString tr(const char* text)
{
    return QCoreApplication::translate("ShellTexts", text);
}

} // namespace

namespace ShellTexts {

QString QuitQuestion()
{
    return tr("Are you sure you want to quit?\r\nYou will no longer receive Quorvantis messages.");
}

QString EnterEmail()
{
    return tr("Please make sure you have entered an email address.");
}

QString EnterNickname()
{
    return tr("Please make sure you have entered a nickname.");
}

QString EnterPassword()
{
    return tr("Please make sure you have entered a password.");
}

QString ValidEmail()
{
    return tr("Please use a valid email address.");
}

QString RegistrationNoServer()
{
    return tr("Error finding a server.\r\nPlease make sure your proxy settings are correct or try "
              "again later.");
}

QString WrongOldPassword()
{
    return tr("You did not enter the correct old password.");
}

QString NoNewPassword()
{
    return tr("You did not enter a new password.");
}

} // namespace ShellTexts
