/*
 * Keeps the net difference between the opened list and the edited one, then plays it into the
 * model and the server messages. An addition and a deletion of the same group or name cancel out,
 * while a nickname change overwrites the one before it. Commit works through the sets in a fixed
 * order, changing the model and filling the matching message in the same loop. It leaves the sets
 * filled, so a second call would apply everything again.
 */
#include "contacts/editor/ContactEditChanges.h"

#include "Packet.h"
#include "contacts/ContactList.h"

namespace {

// Takes name out of one list if it is there; otherwise enters it in the other once.
void Cancel(QStringList& undoneFrom, QStringList& addTo, const QString& name)
{
    // Deleting group "A" and adding it again ends here: "A" leaves the deleted list and is not
    // entered as added.
    if (undoneFrom.removeOne(name))
        return;
    if (!addTo.contains(name))
        addTo.append(name);
}

std::unique_ptr<Packet> ToServer(const char* command)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QString::fromLatin1(command));
    return packet;
}

void AddTexts(Packet& packet, std::initializer_list<QString> texts)
{
    for (const QString& text : texts)
        packet.AddStringParam(text);
}

} // namespace

void CContactEditChanges::GroupAdded(const QString& name)
{
    Cancel(m_listDeletedGroups, m_listAddedGroups, name);
}

void CContactEditChanges::GroupDeleted(const QString& name)
{
    Cancel(m_listAddedGroups, m_listDeletedGroups, name);
}

void CContactEditChanges::NameAdded(const QString& email, const QString& nickname,
                                    const QString& group)
{
    const NameKey key{email, group};
    if (m_mapDeletedNames.remove(key))
        return;
    // An entry under the same key is replaced, so the latest nickname is kept.
    m_mapAddedNames.insert(key, PendingName{email, nickname, group});
}

void CContactEditChanges::NameRemoved(const QString& email, const QString& group)
{
    const NameKey key{email, group};
    if (m_mapAddedNames.remove(key))
        return;
    if (!m_mapDeletedNames.contains(key))
        m_mapDeletedNames.insert(key, PendingName{email, QString(), group});
}

void CContactEditChanges::NicknameChanged(const QString& email, const QString& nickname,
                                          const QString& group)
{
    // A name added as "Al" and then changed to "Bo" stands in both sets: ADDNAMES carries "Al",
    // and CHANGENAMES, which goes later, carries "Bo".
    m_mapChangedNames.insert(NameKey{email, group}, PendingName{email, nickname, group});
}

std::vector<std::unique_ptr<Packet>> CContactEditChanges::Commit(CContactList& contacts) const
{
    // One layout of the pane for the whole commit.
    CContactList::UpdateBatch batch(contacts);

    auto deleteGroups = ToServer("DELETEGROUPS");
    for (const QString& name : m_listDeletedGroups) {
        contacts.RemoveGroup(name);
        deleteGroups->AddStringParam(name);
    }
    auto addGroups = ToServer("ADDGROUPS");
    // Groups are added ahead of the names, so a name entered in a new group finds that group in
    // the model.
    for (const QString& name : m_listAddedGroups) {
        contacts.AddGroup(name, true);
        addGroups->AddStringParam(name);
        addGroups->AddLongParam(1); // expanded
    }
    auto deleteNames = ToServer("DELETENAMES");
    for (const PendingName& name : m_mapDeletedNames) {
        contacts.RemoveContact(name.m_strEmail, name.m_strGroup);
        AddTexts(*deleteNames, {name.m_strEmail, name.m_strGroup});
    }
    auto addNames = ToServer("ADDNAMES");
    for (const PendingName& name : m_mapAddedNames) {
        contacts.AddContact(name.m_strGroup, name.m_strEmail, name.m_strNickname);
        AddTexts(*addNames, {name.m_strEmail, name.m_strNickname, name.m_strGroup});
    }
    auto changeNames = ToServer("CHANGENAMES");
    for (const PendingName& name : m_mapChangedNames) {
        contacts.SetNicknameInGroup(name.m_strGroup, name.m_strEmail, name.m_strNickname);
        AddTexts(*changeNames, {name.m_strEmail, name.m_strNickname, name.m_strGroup});
    }

    std::vector<std::unique_ptr<Packet>> packets;
    // The list holds pointers because an initializer list gives only const elements, from which a
    // unique_ptr cannot be moved.
    for (auto* p : {&deleteGroups, &addGroups, &deleteNames, &addNames, &changeNames})
        packets.push_back(std::move(*p));
    return packets;
}
