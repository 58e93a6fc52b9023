/*
 * Builds the conference texts by joining translated fragments around nicknames, addresses and
 * conference names, so the word order is fixed here and a translator sees only the pieces. Lines
 * that open with a person share one helper, while texts with words before the nickname are joined
 * on the spot. The lobby key, the denial sent to an inviter and the transcript's file name bypass
 * translation and stay the same in every language. Nothing here keeps state.
 */
#include "conference/ConferenceTexts.h"

#include "contacts/commands/ContactCommands.h"

#include <QCoreApplication>

namespace ConferenceText {

namespace {

QString tr(const char* text)
{
    // The lookup goes by this context and the English text together; when no translation is found
    // the English text itself comes back, so a caller still has something to show.
    return QCoreApplication::translate("ConferenceText", text);
}

// "nickname (email)" followed by the rest of a system line.
QString Person(const QString& nickname, const QString& email, const QString& rest)
{
    // The bracket opened here is closed by the first character of rest, so each fragment passed
    // in, translated or not, must begin with ")". "Ann" with address E and ") is back. . ." gives
    // "Ann (E) is back. . .".
    return nickname + QLatin1String(" (") + email + rest;
}

} // namespace

QString InvitingSuffix()
{
    return tr(" (Inviting...)");
}

// The contact commands name the conferences they start; the texts live there.
QString PrivateConference()
{
    return ContactCommands::PrivateConferenceTitle();
}

QString PrivateGroupConference()
{
    return ContactCommands::GroupConferenceTitle();
}

QString PublicDescription(const QString& name)
{
    // The leading space belongs to the translated fragment, so a translation has to keep it:
    // "Cats" becomes "Cats (Public)".
    return name + tr(" (Public)");
}

QString PrivateDescription(const QString& name)
{
    return name + tr(" (Private)");
}

QString LobbyName()
{
    return QStringLiteral("Conference Center"); // the server's key: never translated
}

QString Joined(const QString& nickname, const QString& email)
{
    return Person(nickname, email, tr(") joined the conference. . ."));
}

QString Left(const QString& nickname, const QString& email)
{
    return Person(nickname, email, tr(") left the conference. . ."));
}

QString Inviting(const QString& nickname, const QString& email)
{
    return tr("Inviting ") + nickname + QLatin1String(" (") + email + QLatin1String("). . .");
}

QString NotJoining(const QString& nickname, const QString& email)
{
    return Person(nickname, email, tr(") will not be joining us today. . ."));
}

QString IsAway(const QString& nickname, const QString& email)
{
    return Person(nickname, email, tr(") is away. . ."));
}

QString IsBack(const QString& nickname, const QString& email)
{
    return Person(nickname, email, tr(") is back. . ."));
}

QString ConnectionLost()
{
    return tr("Your connection has been lost!");
}

QString Denied(const QString& ownNickname, const QString& ownEmail)
{
    // Travels to the inviter, who reads it in their own conference window: it stays as it is.
    return Person(ownNickname, ownEmail, QStringLiteral(") has denied your invitation."));
}

QString InfoFor(const QString& nickname, const QString& email)
{
    return tr("Info for ") + nickname + QLatin1String(" (") + email + QLatin1Char(')');
}

QString InvitationCaption()
{
    return tr("Conference Invitation");
}

QString InvitationQuestion(const QString& nickname, const QString& email,
                           const QString& description)
{
    // The description goes on a second line; when it is empty the label still stands there alone.
    return tr("Would you like to conference with ") + nickname + QLatin1Char('(') + email +
           tr(")?\nDescription: ") + description;
}

QString AlwaysAccept()
{
    return tr("Always accept conference invitations");
}

QString SaveSessionQuestion()
{
    return tr("Would you like to save this session?");
}

QString TranscriptFileName()
{
    return QStringLiteral("QvLog.log");
}

QString InvitePrompt()
{
    return tr("Select the names of people who you would like to invite into this conference.");
}

} // namespace ConferenceText
