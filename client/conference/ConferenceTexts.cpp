#include "conference/ConferenceTexts.h"

#include "contacts/commands/ContactCommands.h"

#include <QCoreApplication>

namespace ConferenceText {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("Conference", text);
}

// "nickname (email)" followed by the rest of a system line.
QString Person(const QString& nickname, const QString& email, const char* rest)
{
    return nickname + QLatin1String(" (") + email + Tr(rest);
}

} // namespace

QString InvitingSuffix()
{
    return Tr(" (Inviting...)");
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
    return name + Tr(" (Public)");
}

QString PrivateDescription(const QString& name)
{
    return name + Tr(" (Private)");
}

QString LobbyName()
{
    return QStringLiteral("Conference Center"); // the server's key: never translated
}

QString Joined(const QString& nickname, const QString& email)
{
    return Person(nickname, email, ") joined the conference. . .");
}

QString Left(const QString& nickname, const QString& email)
{
    return Person(nickname, email, ") left the conference. . .");
}

QString Inviting(const QString& nickname, const QString& email)
{
    return Tr("Inviting ") + nickname + QLatin1String(" (") + email + QLatin1String("). . .");
}

QString NotJoining(const QString& nickname, const QString& email)
{
    return Person(nickname, email, ") will not be joining us today. . .");
}

QString IsAway(const QString& nickname, const QString& email)
{
    return Person(nickname, email, ") is away. . .");
}

QString IsBack(const QString& nickname, const QString& email)
{
    return Person(nickname, email, ") is back. . .");
}

QString ConnectionLost()
{
    return Tr("Your connection has been lost!");
}

QString Denied(const QString& ownNickname, const QString& ownEmail)
{
    return Person(ownNickname, ownEmail, ") has denied your invitation.");
}

QString InfoFor(const QString& nickname, const QString& email)
{
    return Tr("Info for ") + nickname + QLatin1String(" (") + email + QLatin1Char(')');
}

QString InvitationCaption()
{
    return Tr("Conference Invitation");
}

QString InvitationQuestion(const QString& nickname, const QString& email,
                           const QString& description)
{
    return Tr("Would you like to conference with ") + nickname + QLatin1Char('(') + email +
           Tr(")?\nDescription: ") + description;
}

QString AlwaysAccept()
{
    return Tr("Always accept conference invitations");
}

QString SaveSessionQuestion()
{
    return Tr("Would you like to save this session?");
}

QString TranscriptFileName()
{
    return QStringLiteral("QvLog.log");
}

QString InvitePrompt()
{
    return Tr("Select the names of people who you would like to invite into this conference.");
}

} // namespace ConferenceText
