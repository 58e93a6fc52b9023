/*
 * Turns the server's answers to users into finished, translated sentences. The functions in
 * ServerText hand an English source text to one of two local tr helpers, which look it up in the
 * "qvserverd" context, and then fill in names and limits. The English text is itself the lookup
 * key, so rewording one here loses its translations until they are updated too. No state is kept,
 * and the lookup happens at the call.
 */
#include "ServerTexts.h"

#include <QCoreApplication>

// A translator must be installed in QCoreApplication before the call to have an effect; with none,
// or with no entry for the text, the English source comes back.
static QString tr(const char* text)
{
    return QCoreApplication::translate("qvserverd", text);
}

// Replaces %n with the count and lets the translation pick its plural form. Without a translation,
// 5 gives "5 second(s)". The count is narrowed to int, so it has to fit.
static QString tr(const char* text, qint64 n)
{
    return QCoreApplication::translate("qvserverd", text, nullptr, int(n));
}

namespace ServerText {
QString RegisterOk(const QString& nickname)
{
    // The name goes in after the lookup, so a translation may move %1 to where its grammar needs
    // it.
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
    // The limit of 254 is part of the sentence, so another limit needs a new text.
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
    // Differs from WrongPassword in saying that nothing was changed, since the user is signed on
    // here and not trying to be.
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
    // Takes whole seconds, while CSignOnGuard counts in milliseconds. The caller converts, and
    // rounding down would turn 900 ms into a wait of 0.
    return tr("Too many wrong passwords. Please wait %n second(s), then try again.", seconds);
}
QString SignOnLocked(qint64 minutes)
{
    // Takes minutes: the default lock of 900 seconds is 15.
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
QString TooManyItems(const QString& command, int most)
{
    // The first arg() fills the lowest marker, so the command has to come before the number.
    return tr("The command %1 carries too many entries; at most %2 are taken at once. Nothing "
              "was changed.")
        .arg(command)
        .arg(most);
}
QString TooManyRecipients(int most)
{
    // The limit is passed in so that the text follows --max-recipients, whose upper bound of
    // 1000000 fits an int.
    return tr("A message can go to at most %1 recipients at once; it was not sent.").arg(most);
}
QString MessageTooLarge()
{
    return tr("The message is too large to be sent; it was not sent.");
}
QString MailboxFull(const QString& email)
{
    // One arg() call fills both places where %1 stands.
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

QString ConferenceNoName()
{
    return tr("A conference needs a name.");
}
QString ConferenceBadName()
{
    return tr("A conference name cannot begin or end with a space or hold control characters.");
}
QString ConferenceNameTooLong(int limit)
{
    return tr("A conference name may be at most %1 characters long.").arg(limit);
}
QString ConferencePrivate()
{
    return tr("This conference is private: you need an invitation or its password.");
}
QString ConferenceBanned()
{
    return tr("You are banned from this conference.");
}
QString ConferenceFull()
{
    return tr("This conference is full.");
}
QString ConferenceTooManyForUser(int limit)
{
    // The limit doubles as the number of conferences the user is in, so the sentence is right only
    // for a user exactly at the limit.
    return tr("You are in %1 conferences already. Leave one before you join another.").arg(limit);
}
QString ConferenceTooManyPublic()
{
    return tr("No more public conferences can be opened now. Please join one of those open.");
}
QString ConferenceTooFast()
{
    return tr("You have opened many public conferences in a short time. Please wait a minute.");
}
QString ConferenceNotMember()
{
    return tr("You are not in this conference.");
}
QString ConferencePunted()
{
    return tr("You have been removed from this conference.");
}
QString ConferenceBannedNow()
{
    // Tells of a ban as it happens; ConferenceBanned is worded for someone already banned.
    return tr("You have been banned from this conference.");
}
QString ConferenceNotAdmin()
{
    return tr("Only the administrator of a conference can remove people from it.");
}
QString ConferenceLineTooLong()
{
    return tr("The line is too long for a conference; it was not sent.");
}
} // namespace ServerText
