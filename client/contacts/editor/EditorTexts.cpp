#include "contacts/editor/EditorTexts.h"

#include <QCoreApplication>

namespace EditorText {

namespace {
QString Tr(const char* text)
{
    return QCoreApplication::translate("ContactEditor", text);
}
} // namespace

QString ContactListCaption()
{
    return Tr("Contact List");
}

QString EditorIntro()
{
    return Tr("Edit the list of people you would like to communicate with here. Select one of "
              "the buttons below or use the list to the left.");
}

QString AlreadyAdded()
{
    return Tr("You have already added this name.");
}

QString GroupExists()
{
    return Tr("Group already exists.");
}

QString NothingSelected()
{
    return Tr("Nothing selected.");
}

QString RemoveGroupQuestion()
{
    return Tr("Are you sure you want to remove this entire group?");
}

QString RemoveNameQuestion()
{
    return Tr("Are you sure you want to remove this name?");
}

QString SelectGroupCaption()
{
    return Tr("Select Group");
}

QString SelectGroupLabel()
{
    return Tr("To which group would you like to add names?");
}

QString AddGroupCaption()
{
    return Tr("Add Group");
}

QString AddGroupLabel()
{
    return Tr("Enter the new group name.");
}

QString AddNamesCaption()
{
    return Tr("Add Names");
}

QString AddNamesLabel()
{
    return Tr("Enter the emails of your contacts.");
}

QString InvalidAddress()
{
    return Tr("Please enter a valid email address.");
}

QString AlreadyEntered()
{
    return Tr("You have already entered this email.");
}

QString NotifyFriendsCaption()
{
    return Tr("Notify Friends");
}

QString NotifyFriendsLabel()
{
    return Tr("New Friends:");
}

QString NotifyFriendsText()
{
    return Tr("These are the people that have not yet registered to use Quorvantis and thus are "
              "unable to communicate with you. By selecting their name and clicking ok, "
              "Quorvantis will send them an email inviting them to join you online.");
}

QString UpdateFoundQuestion(const QString& nickname, const QString& email)
{
    return Tr("The user %1 (%2) is already in your Contact List.\r\nWould you like to update "
              "their information?")
        .arg(nickname, email);
}

QString SendGroupCaption()
{
    return Tr("Send Group");
}

QString SendGroupLabel()
{
    return Tr("Select who to send the group to from the list below:");
}

QString NoRecipientQuestion()
{
    return Tr("You must select someone to send the group to.\n\nWould you like to try again?");
}

QString SendGroupEditCaption()
{
    return Tr("Quorvantis Send Group");
}

QString SendGroupEditLabel()
{
    return Tr("Edit the group to send.");
}

QString NoGroupNameQuestion()
{
    return Tr("You must have a Group Name.\n\nWould you like to try again?");
}

QString ReceiveGroupCaption()
{
    return Tr("Quorvantis Receive Group");
}

QString ReceiveGroupLabel()
{
    return Tr("Edit the group being received.");
}

QString EmptyReceivedName()
{
    return Tr("You must select a group name.\n\nWould you like to try again?");
}

QString MergeQuestion()
{
    return Tr("That group name is already exists.\r\nWould you like to add these names to it?");
}

QString GroupFromContact(const QString& nickname, const QString& email, const QString& group)
{
    return Tr("%1 (%2) is sending you\na group called %3\n\nDo you want to accept it?")
        .arg(nickname, email, group);
}

QString GroupFromAddress(const QString& email, const QString& group)
{
    return Tr("%1 is sending you\na group called %2.\n\nDo you want to accept it?")
        .arg(email, group);
}

} // namespace EditorText
