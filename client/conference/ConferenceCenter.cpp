/*
 * Keeps two sorted lists, the public names and the users of one conference, and signals when they
 * change. Refresh and Select wait in the host for the server's answer and may outlive the object,
 * so they look at a QPointer before touching members again. AddPublic and RemovePublic edit the
 * names between refreshes, while Join and Create hand over to the host.
 */
#include "conference/ConferenceCenter.h"

#include "conference/ConferenceTexts.h"
#include "core/PeerLimits.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// The order of a sorted list control: letter case aside, then exactly.
bool Before(const QString& a, const QString& b)
{
    // The exact comparison breaks ties, so "Bob" comes before "bob" and only identical names are
    // equivalent.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

CConferenceCenter::CConferenceCenter(IConferenceCenterHost& host, QObject* parent)
    : QObject(parent), m_pHost(&host)
{
}

CConferenceCenter::~CConferenceCenter()
{
    if (m_pHost)
        m_pHost->CenterGone(*this);
}

void CConferenceCenter::Refresh()
{
    if (!m_pHost)
        return;
    // Filled apart from m_listPublic, so a cancelled wait leaves the names as they were and emits
    // nothing.
    QStringList names;
    // The wait runs the event loop: the center may be closed meanwhile.
    const QPointer<CConferenceCenter> self(this);
    if (!m_pHost->RequestPublicConferences(names) || !self)
        return;
    m_listPublic.clear();
    // Names are told apart by exact spelling, so "Music" and "music" both stay.
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            m_listPublic.append(name);
        }
    }
    std::stable_sort(m_listPublic.begin(), m_listPublic.end(), Before);
    emit publicNamesChanged();
}

void CConferenceCenter::SetUsers(QList<ConferenceUser> users)
{
    std::stable_sort(users.begin(), users.end(),
                     [](const ConferenceUser& a, const ConferenceUser& b) {
                         return Before(a.m_strNickname, b.m_strNickname);
                     });
    m_listUsers = std::move(users);
    emit usersChanged();
}

void CConferenceCenter::Select(const QString& name)
{
    if (name.isEmpty()) {
        m_strShown.clear();
        SetUsers({});
        return;
    }
    if (!m_pHost)
        return;
    QList<ConferenceUser> users;
    const QPointer<CConferenceCenter> self(this);
    const bool answered = m_pHost->RequestConferenceUsers(name, users);
    // Tested before the answer is used, since even storing the users would write into a destroyed
    // object.
    if (!self)
        return;
    if (answered)
        SetUsers(std::move(users));
    m_strShown = name;
}

void CConferenceCenter::Join(const QString& name)
{
    if (!name.isEmpty() && m_pHost)
        m_pHost->JoinConference(name, ConferenceText::PublicDescription(name), QString(), true);
}

void CConferenceCenter::Create(const QString& name, const QString& password, bool bPublic)
{
    if (!m_pHost)
        return;
    m_pHost->JoinConference(name,
                            bPublic ? ConferenceText::PublicDescription(name)
                                    : ConferenceText::PrivateDescription(name),
                            bPublic ? QString() : password, bPublic);
}

void CConferenceCenter::AddPublic(const QString& name)
{
    if (m_listPublic.contains(name) || m_listPublic.size() >= PeerLimit::kPublicConferences)
        return;
    // upper_bound needs the list in the order of Before, which Refresh establishes and this
    // insertion keeps.
    m_listPublic.insert(std::upper_bound(m_listPublic.begin(), m_listPublic.end(), name, Before),
                        name);
    emit publicNamesChanged();
}

void CConferenceCenter::RemovePublic(const QString& name)
{
    if (!m_listPublic.removeOne(name))
        return;
    emit publicNamesChanged();
    // The users shown belonged to the conference that is gone.
    if (name == m_strShown) {
        m_strShown.clear();
        SetUsers({});
    }
}
