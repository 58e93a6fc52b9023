/*
 * Supplies the wording for the contact editor, its dialogs and the group exchange, so that no
 * window carries a literal of its own. Each function hands its English text to one file-local
 * helper, which asks Qt for the translation; where a text has placeholders, they are filled in
 * afterwards, on the translated string. Nothing is cached: a call made after a translator is
 * installed gives the new language, while a label that was filled earlier keeps its old text until
 * it is set again.
 */
#include "contacts/editor/EditorTexts.h"

#include <QCoreApplication>

namespace EditorText {

namespace {
// Qt finds a translation by the context "EditorText" together with the English text, so changing
// either one, even by a comma, loses the existing translation and the English text appears
// instead.
QString tr(const char* text)
{
    return QCoreApplication::translate("EditorText", text);
}
} // namespace

QString ContactListCaption()
{
    return tr("Contact List");
}

QString EditorIntro()
{
    return tr("Edit the list of people you would like to communicate with here. Select one of "
              "the buttons below or use the list to the left.");
}

QString AlreadyAdded()
{
    return tr("You have already added this name.");
}

QString GroupExists()
{
    return tr("Group already exists.");
}

QString NothingSelected()
{
    return tr("Nothing selected.");
}

QString RemoveGroupQuestion()
{
    return tr("Are you sure you want to remove this entire group?");
}

QString RemoveNameQuestion()
{
    return tr("Are you sure you want to remove this name?");
}

QString SelectGroupCaption()
{
    return tr("Select Group");
}

QString SelectGroupLabel()
{
    return tr("To which group would you like to add names?");
}

QString AddGroupCaption()
{
    return tr("Add Group");
}

QString AddGroupLabel()
{
    return tr("Enter the new group name.");
}

QString AddNamesCaption()
{
    return tr("Add Names");
}

QString AddNamesLabel()
{
    return tr("Enter the emails of your contacts.");
}

QString InvalidAddress()
{
    return tr("Please enter a valid email address.");
}

QString AlreadyEntered()
{
    return tr("You have already entered this email.");
}

QString NotifyFriendsCaption()
{
    return tr("Notify Friends");
}

QString NotifyFriendsLabel()
{
    return tr("New Friends:");
}

QString NotifyFriendsText()
{
    return tr("These are the people that have not yet registered to use Quorvantis and thus are "
              "unable to communicate with you. By selecting their name and clicking ok, "
              "Quorvantis will send them an email inviting them to join you online.");
}

// Both values go into a single arg call, which replaces the placeholders in one pass. With
// nickname "%2" and email "ann@home" the result reads "The user %2 (ann@home)"; two chained calls
// would put the address into the nickname as well.
QString UpdateFoundQuestion(const QString& nickname, const QString& email)
{
    return tr("The user %1 (%2) is already in your Contact List.\r\nWould you like to update "
              "their information?")
        .arg(nickname, email);
}

QString SendGroupCaption()
{
    return tr("Send Group");
}

QString SendGroupLabel()
{
    return tr("Select who to send the group to from the list below:");
}

QString NoRecipientQuestion()
{
    return tr("You must select someone to send the group to.\n\nWould you like to try again?");
}

QString SendGroupEditCaption()
{
    return tr("Quorvantis Send Group");
}

QString SendGroupEditLabel()
{
    return tr("Edit the group to send.");
}

QString NoGroupNameQuestion()
{
    return tr("You must have a Group Name.\n\nWould you like to try again?");
}

QString ReceiveGroupCaption()
{
    return tr("Quorvantis Receive Group");
}

QString ReceiveGroupLabel()
{
    return tr("Edit the group being received.");
}

QString EmptyReceivedName()
{
    return tr("You must select a group name.\n\nWould you like to try again?");
}

QString MergeQuestion()
{
    return tr("That group name is already exists.\r\nWould you like to add these names to it?");
}

QString GroupFromContact(const QString& nickname, const QString& email, const QString& group)
{
    return tr("%1 (%2) is sending you\na group called %3\n\nDo you want to accept it?")
        .arg(nickname, email, group);
}

// The numbers differ from the form with a nickname: the group is %2 here and %3 there, so a
// translation of one cannot be copied to the other unchanged.
QString GroupFromAddress(const QString& email, const QString& group)
{
    return tr("%1 is sending you\na group called %2.\n\nDo you want to accept it?")
        .arg(email, group);
}

} // namespace EditorText
