#pragma once

// Every text the contact list editor, its dialogs and the group exchange show, in one place.
// Each goes through the translator under the context "ContactEditor"; the English source texts
// are the system's own.

#include <QString>

namespace EditorText {

// The editor
QString ContactListCaption(); // "Contact List"
QString EditorIntro();
QString AlreadyAdded();        // "You have already added this name."
QString GroupExists();         // "Group already exists."
QString NothingSelected();     // "Nothing selected."
QString RemoveGroupQuestion(); // "Are you sure you want to remove this entire group?"
QString RemoveNameQuestion();  // "Are you sure you want to remove this name?"

// Select Group, Add Group, Add Names, Notify Friends
QString SelectGroupCaption();   // "Select Group"
QString SelectGroupLabel();     // "To which group would you like to add names?"
QString AddGroupCaption();      // "Add Group"
QString AddGroupLabel();        // "Enter the new group name."
QString AddNamesCaption();      // "Add Names"
QString AddNamesLabel();        // "Enter the emails of your contacts."
QString InvalidAddress();       // "Please enter a valid email address."
QString AlreadyEntered();       // "You have already entered this email."
QString NotifyFriendsCaption(); // "Notify Friends"
QString NotifyFriendsLabel();   // "New Friends:"
QString NotifyFriendsText();

// Find... of the editor
QString UpdateFoundQuestion(const QString& nickname, const QString& email);

// Group exchange
QString SendGroupCaption();     // "Send Group"
QString SendGroupLabel();       // "Select who to send the group to from the list below:"
QString NoRecipientQuestion();  // "You must select someone to send the group to. ..."
QString SendGroupEditCaption(); // "Quorvantis Send Group"
QString SendGroupEditLabel();   // "Edit the group to send."
QString NoGroupNameQuestion();  // "You must have a Group Name. ..."
QString ReceiveGroupCaption();  // "Quorvantis Receive Group"
QString ReceiveGroupLabel();    // "Edit the group being received."
QString EmptyReceivedName();    // "You must select a group name. ..."
QString MergeQuestion();        // "That group name is already exists. ..."
QString GroupFromContact(const QString& nickname, const QString& email, const QString& group);
QString GroupFromAddress(const QString& email, const QString& group);

} // namespace EditorText
