#include "messaging/MessagingTexts.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Messaging", text);
}
} // namespace

namespace MessagingText {

QString SendMessageCaption()
{
    return tr("Send Message");
}

QString MessageAlertCaption()
{
    return tr("Message Alert");
}

QString BlankMessage()
{
    return tr("You may not send a blank message.");
}

QString NoRecipients()
{
    return tr("You did not pick any recipients.");
}

QString OfflineQuestion(const QString& nickname, const QString& email)
{
    return nickname + QStringLiteral(" (") + email +
           tr(") is not online.\r\nWould you like to send an offline message?");
}

QString ErrorCaption()
{
    return tr("Quorvantis Error");
}

QString MessageTooLong()
{
    return tr("Your message is too long. Please reduce it to less then 1500 characters.");
}

QString ViewInfoFor(const QString& nickname, const QString& email)
{
    return tr("View Info for ") + nickname + QStringLiteral(" (") + email + QStringLiteral(")");
}

QString FromCaption(const QString& senderDisplay)
{
    return tr("From: ") + senderDisplay;
}

QString BlockQuestion()
{
    return tr("Are you sure you want to block this person?");
}

QString LogCaption(const QString& nickname, const QString& key)
{
    return tr("Log for ") + nickname + QStringLiteral(" (") + key + QStringLiteral(")");
}

QString NewMessagesCaption()
{
    return tr("New Messages");
}

QString CountLabel(int count)
{
    return tr("Count: %1").arg(count);
}

QString EmptySearch()
{
    return tr("You must enter a search string.");
}

QString RestartAtTop()
{
    return tr("Restart at the top?");
}

QString ErrorOpeningFile()
{
    return tr("Error opening file.");
}

QString RemoveQuestion()
{
    return tr("Are you sure you want to permanently delete these entries from your log?");
}

QString FindCaption()
{
    return tr("Find");
}

QString OnlineUsersCaption()
{
    return tr("Online Users");
}

QString NoSearchCriteria()
{
    return tr("You must enter some search criteria.");
}

QString ResultsCaption(int n)
{
    return tr("Results: %1").arg(n);
}

QString AlreadyInContactListQuestion(const QString& nickname, const QString& email)
{
    return tr("The user ") + nickname + QStringLiteral(" (") + email +
           tr(") is already in your Contact List.\r\nWould you like to update their "
              "information?");
}

QString AlreadyInContactList()
{
    return tr("This user is already in your contact list.");
}

} // namespace MessagingText
