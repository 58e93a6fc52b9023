#include "ServerTexts.h"

#include <QCoreApplication>

static QString tr(const char* text)
{
    return QCoreApplication::translate("qvserverd", text);
}

static QString tr(const char* text, qint64 n)
{
    return QCoreApplication::translate("qvserverd", text, nullptr, int(n));
}

namespace ServerText {
QString RegisterOk(const QString& nickname)
{
    return tr("Welcome to Quorvantis, %1! Your account is ready: sign on with your e-mail "
              "address and password.")
        .arg(nickname);
}
QString RegisterNoEmail()
{
    return tr("Please enter an e-mail address.");
}
QString RegisterBadEmail()
{
    return tr("Please use a valid e-mail address.");
}
QString RegisterNoNickname()
{
    return tr("Please enter a nickname.");
}
QString RegisterNoPassword()
{
    return tr("Please enter a password.");
}
QString RegisterTaken(const QString& email)
{
    return tr("The address %1 is already registered. If it is yours, sign on with it.").arg(email);
}
QString NotRegistered(const QString& email)
{
    return tr("The address %1 is not registered. Please register as a new user first.").arg(email);
}
QString WrongPassword()
{
    return tr("The password is not correct. Please try again.");
}
QString Killed()
{
    return tr("You have been signed off because you signed on from another location.");
}
QString UnknownCommand(const QString& command)
{
    return tr("The server does not know the command %1.").arg(command);
}
QString MissingParameters(const QString& command)
{
    return tr("The command %1 is missing parameters.").arg(command);
}
QString NotAUser(const QString& email)
{
    return tr("%1 is not a Quorvantis user; the message was not delivered.").arg(email);
}
QString PasswordMismatch()
{
    return tr("Your password was not changed: the old password is not correct.");
}
QString PasswordEmpty()
{
    return tr("Your password was not changed: the new password is empty.");
}
QString PasswordChanged()
{
    return tr("Your password has been changed.");
}
QString Busy()
{
    return tr("The server is busy. Please try again in a moment.");
}
QString SignOnDelayed(qint64 seconds)
{
    return tr("Too many wrong passwords. Please wait %n second(s), then try again.", seconds);
}
QString SignOnLocked(qint64 minutes)
{
    return tr("Too many wrong passwords: signing on is locked for %n minute(s). Please try "
              "again later.",
              minutes);
}
QString Failure()
{
    return tr("The server could not complete the request. Please try again.");
}
QString TooManyPrefs()
{
    return tr("Too many preferences are stored; the new ones were not saved.");
}
QString NoSuchUser(const QString& email)
{
    return tr("No user is registered as %1.").arg(email);
}
QString FieldTooLong(const QString& command)
{
    return tr("The command %1 carries a text that is too long.").arg(command);
}
} // namespace ServerText
