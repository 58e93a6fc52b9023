#include "ServerTexts.h"

#include <QCoreApplication>

static QString tr(const char* text)
{
    return QCoreApplication::translate("qvserverd", text);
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
    return tr("Please use a valid e-mail address such as name@example.org: a name, an @ and a "
              "domain, without spaces, at most 254 characters.");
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
QString TooManyItems(const QString& command, int most)
{
    return tr("The command %1 carries too many entries; at most %2 are taken at once. Nothing "
              "was changed.")
        .arg(command)
        .arg(most);
}
QString TooManyRecipients(int most)
{
    return tr("A message can go to at most %1 recipients at once; it was not sent.").arg(most);
}
QString MessageTooLarge()
{
    return tr("The message is too large to be sent; it was not sent.");
}
QString MailboxFull(const QString& email)
{
    return tr("The mailbox of %1 is full; the message was not delivered. Try again once %1 has "
              "signed on and read their messages.")
        .arg(email);
}
QString StorageFull()
{
    return tr("The server's storage is full; the message was not delivered. Please try again "
              "later.");
}
QString SearchTooBroad()
{
    return tr("The search is too broad; please enter more of the name or address.");
}
} // namespace ServerText
