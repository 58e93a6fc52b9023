/*
 * Keeps borrowed pointers in a list that drops null and repeated entries, so removing one entry is
 * enough to forget a conference.
 */
#include "conference/OpenConferences.h"

#include "conference/Conference.h"

void COpenConferences::Register(CConference* conference)
{
    if (conference && !m_list.contains(conference))
        m_list.append(conference);
}

void COpenConferences::Unregister(CConference* conference)
{
    // A conference that is not listed leaves the list unchanged.
    m_list.removeOne(conference);
}

CConference* COpenConferences::Find(const QString& name) const
{
    for (CConference* conference : m_list) {
        if (conference->Name().compare(name, Qt::CaseInsensitive) == 0)
            return conference;
    }
    return nullptr;
}
