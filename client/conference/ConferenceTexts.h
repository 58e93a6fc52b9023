#pragma once

// Every text the conference core shows or sends, in one place, translated under the context
// "Conference"; the English source texts are the system's own. Menu and control captions of
// the windows are the windows' own tr() texts.

#include <QString>

namespace ConferenceText {

QString InvitingSuffix(); // " (Inviting...)"

// Descriptions of the conferences the client opens itself.
QString PrivateConference();      // "Private Conference"
QString PrivateGroupConference(); // "Private Group Conference"
QString PublicDescription(const QString& name);  // name + " (Public)"
QString PrivateDescription(const QString& name); // name + " (Private)"
QString LobbyName();                             // "Conference Center"

// System lines of the transcript.
QString Joined(const QString& nickname, const QString& email);
QString Left(const QString& nickname, const QString& email);
QString Inviting(const QString& nickname, const QString& email);
QString NotJoining(const QString& nickname, const QString& email);
QString IsAway(const QString& nickname, const QString& email);
QString IsBack(const QString& nickname, const QString& email);
QString ConnectionLost(); // "Your connection has been lost!"

// The text a declined invitation sends back to the inviter.
QString Denied(const QString& ownNickname, const QString& ownEmail);

// The people list's "Info..." item, for the person right-clicked.
QString InfoFor(const QString& nickname, const QString& email);

// The invitation dialog.
QString InvitationCaption(); // "Conference Invitation"
QString InvitationQuestion(const QString& nickname, const QString& email,
                           const QString& description);
QString AlwaysAccept(); // "Always accept conference invitations"

// The conference window's closing question and the transcript file.
QString SaveSessionQuestion(); // "Would you like to save this session?"
QString TranscriptFileName();  // "QvLog.log"
QString InvitePrompt();        // the "Pick Names" prompt of "&Invite..."

} // namespace ConferenceText
