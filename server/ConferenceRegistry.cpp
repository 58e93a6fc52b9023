/*
 * Keeps the conferences in memory and decides who may create, enter or be invited to one. m_map
 * holds each conference under its folded key, m_mapMemberships the keys per user and m_setPublic
 * the keys of the public ones; Join and Leave must change them together, because the per-user
 * limit and PublicNames rely on their agreement. A conference starts with its creator as first
 * member and is erased with its last, so none in m_map is empty. A refused Join leaves members,
 * invitations and bans as they were.
 */
#include "ConferenceRegistry.h"

int CConference::IndexOf(const QString& email) const
{
    for (int i = 0; i < m_listMembers.size(); ++i)
        if (m_listMembers[i].m_strEmail == email)
            return i;
    return -1;
}

QString CConferenceRegistry::Key(const QString& name)
{
    // The to-field of CHATMESSAGE arrives trimmed and lower-cased, CHATSUBSCRIBE's parameter
    // as typed: both must land on the same conference.
    return name.trimmed().toLower();
}

const CConference* CConferenceRegistry::Find(const QString& name) const
{
    // The pointer reaches into the hash, so it must not be kept across a Join that creates a
    // conference or a Leave that closes one.
    const auto it = m_map.constFind(Key(name));
    return it == m_map.constEnd() ? nullptr : &it.value();
}

CConferenceRegistry::JoinResult CConferenceRegistry::Join(const QString& name, const QString& email,
                                                          const QString& nickname,
                                                          const QString& password, bool isPublic,
                                                          qint64 now)
{
    const QString key = Key(name);
    // Tested before the trimming check, so a name of blanks only gives NoName, while " Lobby"
    // gives BadName.
    if (key.isEmpty())
        return JoinResult::NoName;
    // A name travels as a header value too (the to-field of the lines), which is trimmed and
    // cannot carry a line break.
    if (name.trimmed().size() != name.size())
        return JoinResult::BadName;
    for (const QChar c : key)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return JoinResult::BadName;
    if (key.size() > m_limits.m_nMaxNameLength)
        return JoinResult::NameTooLong;

    // value() yields an empty set for an unknown user without adding an entry to the map.
    const int joined = int(m_mapMemberships.value(email).size());
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        if (joined >= m_limits.m_nMaxPerUser)
            return JoinResult::TooManyForUser;
        QList<qint64>* opened = nullptr;
        if (isPublic) {
            if (m_setPublic.size() >= m_limits.m_nMaxPublic)
                return JoinResult::TooManyPublic;
            opened = &m_mapPublicOpened[email];
            // Openings that have left the window are dropped before counting: at now = 1000 one
            // made at 940 goes and one made at 941 still counts.
            opened->removeIf(
                [now](qint64 at) { return at <= now - CConferenceLimits::kPublicWindowSeconds; });
            if (opened->size() >= m_limits.m_nMaxPublicPerWindow)
                return JoinResult::TooFast;
            // Recorded only once no check can refuse any more, so refused attempts do not use up
            // the allowance.
            opened->append(now);
        }
        CConference conf;
        conf.m_strName = name;
        conf.m_bPublic = isPublic;
        conf.m_strPassword = isPublic ? QString() : password;
        conf.m_strCreator = email;
        conf.m_strAdmin = email;
        conf.m_listMembers.append({email, nickname, now});
        m_map.insert(key, std::move(conf));
        m_mapMemberships[email].insert(key);
        if (isPublic)
            m_setPublic.insert(key);
        return JoinResult::Created;
    }

    CConference& conf = it.value();
    if (conf.IsMember(email))
        return JoinResult::AlreadyMember;
    // Stands before the exceptions for the creator, the invited and those with the password, so
    // none of them gets round a ban.
    if (conf.m_setBanned.contains(email))
        return JoinResult::Banned;
    // A private conference's name can be guessed, so the name alone admits nobody.
    if (!conf.m_bPublic && email != conf.m_strCreator && !conf.m_mapInvited.contains(email) &&
        (password.isEmpty() || password != conf.m_strPassword))
        return JoinResult::Private;
    if (conf.m_listMembers.size() >= m_limits.m_nMaxMembers)
        return JoinResult::Full;
    if (joined >= m_limits.m_nMaxPerUser)
        return JoinResult::TooManyForUser;
    // Spent only after the size and per-user limits have passed; someone refused with Full can use
    // the same invitation later.
    conf.m_mapInvited.remove(email); // an invitation admits once
    conf.m_listMembers.append({email, nickname, now});
    m_mapMemberships[email].insert(key);
    return JoinResult::Joined;
}

CConferenceRegistry::LeaveResult CConferenceRegistry::Leave(const QString& name,
                                                            const QString& email)
{
    LeaveResult result;
    const QString key = Key(name);
    auto it = m_map.find(key);
    if (it == m_map.end())
        return result;
    CConference& conf = it.value();
    const int index = conf.IndexOf(email);
    if (index < 0)
        return result;
    result.m_bWasMember = true;
    // Copied now, since conf refers to the map entry that is erased below when the last member
    // leaves.
    result.m_strName = conf.m_strName;
    result.m_bWasPublic = conf.m_bPublic;
    conf.m_listMembers.removeAt(index);
    auto mine = m_mapMemberships.find(email);
    if (mine != m_mapMemberships.end()) {
        mine->remove(key);
        if (mine->isEmpty())
            m_mapMemberships.erase(mine);
    }
    // Closing discards password, invitations and bans too, so the next Join under this name starts
    // afresh.
    if (conf.m_listMembers.isEmpty()) {
        result.m_bClosed = true;
        m_setPublic.remove(key);
        m_map.erase(it);
        return result;
    }
    // The longest-standing member takes over.
    if (conf.m_strAdmin == email) {
        // Join appends at the end, so the first entry has stayed longest: if A, B and C joined in
        // that order and A, the administrator, leaves, B takes over. m_strCreator stays A, who can
        // therefore return to a private conference without a password.
        conf.m_strAdmin = conf.m_listMembers.first().m_strEmail;
        result.m_strNewAdmin = conf.m_strAdmin;
    }
    return result;
}

QStringList CConferenceRegistry::ConferencesOf(const QString& email) const
{
    // The result is a copy, so a caller can Leave each conference while walking through the list.
    const QSet<QString> keys = m_mapMemberships.value(email);
    return QStringList(keys.begin(), keys.end());
}

CConferenceRegistry::InviteResult
CConferenceRegistry::Invite(const QString& name, const QString& inviter, const QString& invitee)
{
    auto it = m_map.find(Key(name));
    if (it == m_map.end() || !it->IsMember(inviter))
        return InviteResult::NotMember;
    CConference& conf = it.value();
    if (conf.IsMember(invitee))
        return InviteResult::AlreadyIn;
    if (conf.m_setBanned.contains(invitee))
        return InviteResult::Banned;
    // Only a new invitee counts against the limit; inviting someone again on a full list just
    // replaces the recorded inviter.
    if (!conf.m_mapInvited.contains(invitee) && conf.m_mapInvited.size() >= m_limits.m_nMaxInvited)
        return InviteResult::TooMany;
    conf.m_mapInvited.insert(invitee, inviter);
    return InviteResult::Invited;
}

bool CConferenceRegistry::IsInvited(const QString& name, const QString& invitee) const
{
    const CConference* conf = Find(name);
    return conf && conf->m_mapInvited.contains(invitee);
}

bool CConferenceRegistry::Withdraw(const QString& name, const QString& invitee)
{
    auto it = m_map.find(Key(name));
    return it != m_map.end() && it->m_mapInvited.remove(invitee) > 0;
}

// Only entry is barred here: a present member stays in the list until Leave is called.
bool CConferenceRegistry::Ban(const QString& name, const QString& email)
{
    auto it = m_map.find(Key(name));
    if (it == m_map.end())
        return false;
    it->m_mapInvited.remove(email);
    // Banning twice succeeds even on a full list, because nothing is added.
    if (it->m_setBanned.contains(email))
        return true;
    if (it->m_setBanned.size() >= m_limits.m_nMaxBanned)
        return false;
    it->m_setBanned.insert(email);
    return true;
}

QStringList CConferenceRegistry::PublicNames() const
{
    QStringList names;
    names.reserve(m_setPublic.size());
    // The lookup is dereferenced unchecked, which holds only while every key in m_setPublic has
    // its entry in m_map.
    for (const QString& key : m_setPublic)
        names.append(m_map.constFind(key)->m_strName);
    names.sort(Qt::CaseInsensitive);
    return names;
}
