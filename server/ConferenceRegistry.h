#pragma once

// The conferences the server keeps, in memory only: who is in each, who runs it, who is
// invited or banned, and the rules of entry. No sockets and no packets here; the handlers
// (CConferenceHandlers) turn the results into what the members are told.
//
// Names are the conferences' keys and compare without regard to letter case (trimmed, as
// header values are); addresses are compared as given, so callers pass them lower-cased.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct CConferenceMember
{
    QString m_strEmail;
    QString m_strNickname;
    qint64 m_nJoinedAt = 0;
};

struct CConference
{
    QString m_strName; // as its creator wrote it
    bool m_bPublic = false;
    QString m_strPassword; // private ones only; empty admits nobody
    QString m_strCreator;
    QString m_strAdmin;
    QList<CConferenceMember> m_listMembers; // in the order they joined
    QHash<QString, QString> m_mapInvited;   // invitee -> who invited them
    QSet<QString> m_setBanned;

    int IndexOf(const QString& email) const;
    bool IsMember(const QString& email) const { return IndexOf(email) >= 0; }
};

struct CConferenceLimits
{
    int m_nMaxMembers = 500;
    int m_nMaxNameLength = 320; // characters
    int m_nMaxPerUser = 20;     // conferences one user is in at once
    int m_nMaxPublic = 1000;    // public conferences open at once
    int m_nMaxInvited = 500;    // open invitations per conference
    int m_nMaxBanned = 1000;    // bans per conference
    // Opening or closing a public conference is told to everyone signed on, so one user may
    // open only this many in any window of kPublicWindowSeconds.
    int m_nMaxPublicPerWindow = 10;
    static constexpr qint64 kPublicWindowSeconds = 60;
};

class CConferenceRegistry
{
public:
    using Limits = CConferenceLimits;

    enum class JoinResult
    {
        Created,
        Joined,
        AlreadyMember,
        NoName,
        BadName,
        NameTooLong,
        Private,
        Banned,
        Full,
        TooManyForUser,
        TooManyPublic,
        TooFast, // the user opened too many public conferences lately
    };

    struct LeaveResult
    {
        bool m_bWasMember = false;
        QString m_strName;      // the conference's own name
        QString m_strNewAdmin;  // set when the administrator left and someone took over
        bool m_bClosed = false; // the last member left; the conference is gone
        bool m_bWasPublic = false;
    };

    enum class InviteResult
    {
        Invited,
        NotMember, // the inviter is not in the conference (or there is none)
        AlreadyIn, // the invitee is a member already
        Banned,
        TooMany,
    };

    explicit CConferenceRegistry(Limits limits = {}) : m_limits(limits) {}

    static QString Key(const QString& name);
    const Limits& limits() const { return m_limits; }

    const CConference* Find(const QString& name) const;

    // Creates the conference or joins it. The creator becomes its administrator; the public
    // flag and the password count only when it is created.
    JoinResult Join(const QString& name, const QString& email, const QString& nickname,
                    const QString& password, bool isPublic, qint64 now);
    LeaveResult Leave(const QString& name, const QString& email);
    // The keys of the conferences the user is in.
    QStringList ConferencesOf(const QString& email) const;

    InviteResult Invite(const QString& name, const QString& inviter, const QString& invitee);
    bool IsInvited(const QString& name, const QString& invitee) const;
    bool Withdraw(const QString& name, const QString& invitee);
    // Adds the ban (and withdraws any invitation); false when the ban list is full.
    bool Ban(const QString& name, const QString& email);

    QStringList PublicNames() const;
    int Count() const { return int(m_map.size()); }

private:
    Limits m_limits;
    QHash<QString, CConference> m_map;               // key -> conference
    QHash<QString, QSet<QString>> m_mapMemberships;  // email -> keys
    QSet<QString> m_setPublic;                       // keys of the public ones
    QHash<QString, QList<qint64>> m_mapPublicOpened; // email -> when it opened public ones
};
