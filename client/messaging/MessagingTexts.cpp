/*
 * Builds the wording of the messaging windows, looking each text up in the installed translators
 * at the moment of the call. Nothing is cached, so the functions can be called in any order, and a
 * translator installed later affects the next call but not a string already returned. The English
 * literal together with the context forms the lookup key, so rewording one here orphans its
 * existing translations until they are updated too; with no match, the English text itself comes
 * back.
 */
#include "messaging/MessagingTexts.h"

#include <QCoreApplication>

namespace MessagingText {

QString SendMessageCaption()
{
    return QCoreApplication::translate("Messaging", "Send Message");
}

QString MessageAlertCaption()
{
    return QCoreApplication::translate("Messaging", "Message Alert");
}

QString BlankMessage()
{
    return QCoreApplication::translate("Messaging", "You may not send a blank message.");
}

QString NoRecipients()
{
    return QCoreApplication::translate("Messaging", "You did not pick any recipients.");
}

QString NotConnected()
{
    return QCoreApplication::translate(
        "Messaging", "You are not connected to the Quorvantis server, so your message was not "
                     "sent. It stays here: sign on, then press OK again.");
}

// The translated part begins with the bracket that closes the one opened before the address, so a
// translation must keep it: "Ann" and "ann1" give "Ann (ann1) is not online.", then the question
// on a new line.
QString OfflineQuestion(const QString& nickname, const QString& email)
{
    return nickname + QStringLiteral(" (") + email +
           QCoreApplication::translate(
               "Messaging", ") is not online.\r\nWould you like to send an offline message?");
}

QString ErrorCaption()
{
    return QCoreApplication::translate("Messaging", "Quorvantis Error");
}

QString MessageTooLong()
{
    // The limit is spelled out in the text, so changing it means changing this literal and its
    // translations as well.
    return QCoreApplication::translate(
        "Messaging", "Your message is too long. Please reduce it to 1500 characters or fewer.");
}

QString DiscardQuestion()
{
    return QCoreApplication::translate("Messaging", "Discard the message you are writing?");
}

QString EmptyMenuItem()
{
    return QCoreApplication::translate("Messaging", "empty");
}

QString ViewInfoFor(const QString& nickname, const QString& email)
{
    // The trailing space belongs to the lookup key and is all that separates the lead from the
    // nickname.
    return QCoreApplication::translate("Messaging", "View Info for ") + nickname +
           QStringLiteral(" (") + email + QStringLiteral(")");
}

QString FromCaption(const QString& senderDisplay)
{
    return QCoreApplication::translate("Messaging", "From: ") + senderDisplay;
}

QString BlockQuestion()
{
    return QCoreApplication::translate("Messaging", "Are you sure you want to block this person?");
}

QString LogCaption(const QString& nickname, const QString& key)
{
    const QString lead = QCoreApplication::translate("Messaging", "Log for ");
    // Trimming serves the test only: a nickname of just spaces counts as none, while any other is
    // shown with its spaces intact.
    if (nickname.trimmed().isEmpty())
        return lead + key;
    return lead + nickname + QStringLiteral(" (") + key + QStringLiteral(")");
}

QString NotSet()
{
    return QCoreApplication::translate("Messaging", "Not set");
}

QString EntireLogCaption()
{
    return QCoreApplication::translate("Messaging", "Entire Log");
}

QString NewMessagesCaption()
{
    return QCoreApplication::translate("Messaging", "New Messages");
}

QString CountLabel(int count)
{
    // A translation must keep %1, or the number has no place to go; 1200 gives "Count: 1200",
    // without a group separator.
    return QCoreApplication::translate("Messaging", "Count: %1").arg(count);
}

QString EmptySearch()
{
    return QCoreApplication::translate("Messaging", "You must enter a search string.");
}

QString RestartAtTop()
{
    return QCoreApplication::translate("Messaging", "Restart at the top?");
}

QString ErrorOpeningFile()
{
    return QCoreApplication::translate("Messaging", "Error opening file.");
}

QString RemoveQuestion()
{
    return QCoreApplication::translate(
        "Messaging", "Are you sure you want to permanently delete these entries from your log?");
}

QString FindCaption()
{
    return QCoreApplication::translate("Messaging", "Find");
}

QString OnlineUsersCaption()
{
    return QCoreApplication::translate("Messaging", "Online Users");
}

QString NoSearchCriteria()
{
    return QCoreApplication::translate("Messaging", "You must enter some search criteria.");
}

QString ResultsCaption(int n)
{
    return QCoreApplication::translate("Messaging", "Results: %1").arg(n);
}

QString AlreadyInContactListQuestion(const QString& nickname, const QString& email)
{
    // Names are joined with + rather than filled into placeholders, so a nickname containing "%1"
    // is shown as typed. The sentence is translated in two pieces, which fixes the order of
    // nickname and address in every language.
    return QCoreApplication::translate("Messaging", "The user ") + nickname + QStringLiteral(" (") +
           email +
           QCoreApplication::translate(
               "Messaging", ") is already in your Contact List.\r\nWould you like to update their "
                            "information?");
}

QString AlreadyInContactList()
{
    return QCoreApplication::translate("Messaging", "This user is already in your contact list.");
}

} // namespace MessagingText
