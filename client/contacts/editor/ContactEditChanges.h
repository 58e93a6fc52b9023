#pragma once

// What the contact list editor has changed since it opened, kept as five sets until OK: groups
// added and deleted, names added, removed and renamed. Each edit goes through one of five rules
// that keep the sets from contradicting each other, so an edit that is undone before OK (a name
// added and deleted again, a group renamed back) leaves nothing to send.

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CContactList;
class Packet;

struct PendingName
{
    QString m_strEmail;
    QString m_strNickname; // empty in the deleted set
    QString m_strGroup;
    friend bool operator==(const PendingName&, const PendingName&) = default;
};

class CContactEditChanges
{
public:
    // The key of a name: its e-mail address in its group. A pair rather than one joined text,
    // so an address holding the separator cannot stand for another name.
    using NameKey = std::pair<QString, QString>;
    using NameSet = QMap<NameKey, PendingName>;

    void GroupAdded(const QString& name);
    void GroupDeleted(const QString& name);
    void NameAdded(const QString& email, const QString& nickname, const QString& group);
    void NameRemoved(const QString& email, const QString& group);
    void NicknameChanged(const QString& email, const QString& nickname, const QString& group);

    const QStringList& AddedGroups() const { return m_listAddedGroups; }
    const QStringList& DeletedGroups() const { return m_listDeletedGroups; }
    const NameSet& AddedNames() const { return m_mapAddedNames; }
    const NameSet& DeletedNames() const { return m_mapDeletedNames; }
    const NameSet& ChangedNames() const { return m_mapChangedNames; }

    // Applies the changes to the model and builds the five messages that tell the server,
    // in the order they must go: DELETEGROUPS, ADDGROUPS, DELETENAMES, ADDNAMES, CHANGENAMES.
    // Each message is built also when it has nothing to carry.
    std::vector<std::unique_ptr<Packet>> Commit(CContactList& contacts) const;

private:
    QStringList m_listAddedGroups;
    QStringList m_listDeletedGroups;
    NameSet m_mapAddedNames;
    NameSet m_mapDeletedNames;
    NameSet m_mapChangedNames;
};
