#pragma once

// Every text the messaging windows show, in one place. Each goes through the translator
// under the context "Messaging"; the English source texts are the system's own.

#include <QString>

namespace MessagingText {

// Composer
QString SendMessageCaption();  // "Send Message"
QString MessageAlertCaption(); // "Message Alert"
QString BlankMessage();        // "You may not send a blank message."
QString NoRecipients();        // "You did not pick any recipients."
QString NotConnected();        // OK while the user's own connection is down
QString OfflineQuestion(const QString& nickname, const QString& email);
QString ErrorCaption();   // "Quorvantis Error"
QString MessageTooLong(); // the 1500-character warning
QString DiscardQuestion(); // "Discard the message you are writing?" (Escape with text)
QString ViewInfoFor(const QString& nickname, const QString& email);
QString EmptyMenuItem(); // "empty": the check list's menu away from its lines

// Incoming message window
QString FromCaption(const QString& senderDisplay); // "From: " + display
QString BlockQuestion();                           // "Are you sure you want to block this person?"

// Log window
// "Log for <nickname> (<key>)", or "Log for <key>" when there is no nickname to show.
QString LogCaption(const QString& nickname, const QString& key);
QString NewMessagesCaption();  // "New Messages"
QString EntireLogCaption();    // "Entire Log"
QString CountLabel(int count); // "Count: %d"
QString EmptySearch();         // "You must enter a search string."
QString RestartAtTop();        // "Restart at the top?"
QString ErrorOpeningFile();    // "Error opening file."
QString RemoveQuestion();      // "Are you sure you want to permanently delete these entries..."

// User information
QString NotSet(); // "Not set": a profile field the user never filled in

// Find and online users
QString FindCaption();         // "Find"
QString OnlineUsersCaption();  // "Online Users"
QString NoSearchCriteria();    // "You must enter some search criteria."
QString ResultsCaption(int n); // "Results: %d"
QString AlreadyInContactListQuestion(const QString& nickname, const QString& email);
QString AlreadyInContactList(); // "This user is already in your contact list."

} // namespace MessagingText
