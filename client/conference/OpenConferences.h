#pragma once

// The registry of open conference windows, through which an incoming command finds its
// window: insertion order, names compared without regard to letter case (header values arrive
// lower-cased, while a name is typed as the user likes). It owns nothing; each conference
// leaves it when it ends or goes.

#include <QList>
#include <QString>

class CConference;

class COpenConferences
{
public:
    void Register(CConference* conference);
    void Unregister(CConference* conference);
    // The first conference of that name, ignoring letter case; none when there is none.
    CConference* Find(const QString& name) const;
    bool Contains(const CConference* conference) const { return m_list.contains(conference); }
    const QList<CConference*>& All() const { return m_list; }
    bool IsEmpty() const { return m_list.isEmpty(); }
    void Clear() { m_list.clear(); }

private:
    QList<CConference*> m_list;
};
