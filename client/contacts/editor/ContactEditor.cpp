/*
 * Edits a private copy of the contact groups and reports each successful edit to m_changes, which
 * Commit later hands to the model and the server. The edits share one pattern: look the record up,
 * refuse without side effects if it does not fit, then change the copy and its pending changes
 * together. Changing one without the other would make the tree show something that is never sent.
 * Groups sit behind pointers, so they keep their address when others are inserted, but names are
 * stored by value and a pointer to one is good only until its group's list changes.
 */
#include "contacts/editor/ContactEditor.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "contacts/editor/EditorHost.h"
#include "contacts/editor/EditorTexts.h"

#include <algorithm>

CContactEditor::CContactEditor(const QList<GroupSnapshot>& groups)
{
    for (const GroupSnapshot& snapshot : groups) {
        // InsertGroup rather than AddGroup, because the opening state must not be recorded as a
        // change.
        EditorGroup& group = InsertGroup(snapshot.m_strName);
        for (const ContactInfo& contact : snapshot.m_listContacts)
            group.m_listNames.push_back(
                EditorName{contact.m_strEmail, contact.m_strNickname, snapshot.m_strName});
    }
}

QStringList CContactEditor::GroupNames() const
{
    QStringList names;
    for (const auto& group : m_listGroups)
        names.append(group->m_strName);
    return names;
}

const EditorGroup* CContactEditor::FindGroup(const QString& name) const
{
    for (const auto& group : m_listGroups) {
        if (group->m_strName == name)
            return group.get();
    }
    return nullptr;
}

EditorGroup* CContactEditor::Group(const QString& name)
{
    // The cast only gives back write access to a record that this non-const object owns.
    return const_cast<EditorGroup*>(std::as_const(*this).FindGroup(name));
}

const EditorName* CContactEditor::FindName(const QString& group, const QString& email) const
{
    const EditorGroup* g = FindGroup(group);
    if (!g)
        return nullptr;
    for (const EditorName& name : g->m_listNames) {
        if (name.m_strEmail == email)
            return &name;
    }
    return nullptr;
}

EditorGroup& CContactEditor::InsertGroup(const QString& name)
{
    // Before the first strictly greater name, as the model orders its groups.
    const auto at = std::find_if(m_listGroups.begin(), m_listGroups.end(), [&](const auto& g) {
        return CContactList::CompareNames(g->m_strName, name) > 0;
    });
    auto group = std::make_unique<EditorGroup>();
    group->m_strName = name;
    // The insertion gives an iterator to the owning pointer, hence the two dereferences.
    return **m_listGroups.insert(at, std::move(group));
}

bool CContactEditor::AddGroup(const QString& name)
{
    if (FindGroup(name))
        return false;
    InsertGroup(name);
    m_changes.GroupAdded(name);
    return true;
}

bool CContactEditor::AddName(const QString& group, const QString& email, const QString& nickname)
{
    EditorGroup* g = Group(group);
    if (!g || GroupHolds(group, email))
        return false;
    g->m_listNames.push_back(EditorName{email, nickname, group});
    m_changes.NameAdded(email, nickname, group);
    return true;
}

bool CContactEditor::DeleteGroup(const QString& name)
{
    const auto at = std::find_if(m_listGroups.begin(), m_listGroups.end(),
                                 [&](const auto& g) { return g->m_strName == name; });
    if (at == m_listGroups.end())
        return false;
    // Must run before the erase, which destroys the members. A name added since the editor opened
    // cancels out here; one that was there from the start enters the deleted set.
    for (const EditorName& member : (*at)->m_listNames)
        m_changes.NameRemoved(member.m_strEmail, name);
    m_listGroups.erase(at);
    m_changes.GroupDeleted(name);
    return true;
}

bool CContactEditor::DeleteName(const QString& group, const QString& email)
{
    EditorGroup* g = Group(group);
    if (!g)
        return false;
    auto& names = g->m_listNames;
    const auto at = std::find_if(names.begin(), names.end(),
                                 [&](const EditorName& n) { return n.m_strEmail == email; });
    if (at == names.end())
        return false;
    names.erase(at);
    m_changes.NameRemoved(email, group);
    return true;
}

CContactEditor::RenameResult CContactEditor::RenameGroup(const QString& group, const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return {std::nullopt, RenameRefusal::Empty};
    // Tested before the search for an existing name, which would find the group itself and refuse
    // an unchanged label.
    if (name == group)
        return {name, std::nullopt};
    // Two groups of one name could not be told apart: deleting one of them later would delete
    // the other on the server too.
    if (FindGroup(name))
        return {std::nullopt, RenameRefusal::Exists};
    const auto at = std::find_if(m_listGroups.begin(), m_listGroups.end(),
                                 [&](const auto& g) { return g->m_strName == group; });
    // Neither a label nor a refusal: the group is gone, so there is no reason to show.
    if (at == m_listGroups.end())
        return {};

    // A rename is a removal and a new insertion, since the new name may sort elsewhere. Renaming
    // "Work" with one member to "Job" records "Work" deleted, "Job" added, and the member removed
    // from one and added to the other; renaming it back cancels all four. The old record lives
    // until the return, so a group argument that refers to its name stays valid.
    std::unique_ptr<EditorGroup> renamed = std::move(*at);
    m_listGroups.erase(at);
    m_changes.GroupDeleted(group);
    m_changes.GroupAdded(name);
    EditorGroup& target = InsertGroup(name);
    target.m_listNames = std::move(renamed->m_listNames);
    for (EditorName& member : target.m_listNames) {
        member.m_strGroup = name;
        m_changes.NameRemoved(member.m_strEmail, group);
        m_changes.NameAdded(member.m_strEmail, member.m_strNickname, name);
    }
    return {name, std::nullopt};
}

CContactEditor::RenameResult CContactEditor::SetNickname(const QString& group, const QString& email,
                                                         const QString& text)
{
    const QString nickname = text.trimmed();
    if (nickname.isEmpty())
        return {std::nullopt, RenameRefusal::Empty};
    // Null when the group or the address is missing, which gives the empty result below.
    auto* name = const_cast<EditorName*>(FindName(group, email));
    if (!name)
        return {};
    name->m_strNickname = nickname;
    m_changes.NicknameChanged(email, nickname, group);
    return {nickname, std::nullopt};
}

bool CContactEditor::MoveName(const QString& email, const QString& fromGroup,
                              const QString& toGroup)
{
    const EditorName* name = FindName(fromGroup, email);
    if (!name || fromGroup == toGroup || !FindGroup(toGroup) || GroupHolds(toGroup, email))
        return false;
    // Copied because DeleteName erases the record that name points to. The tests above already
    // cover each reason AddName has to refuse, so the name cannot be lost between the two calls.
    const QString nickname = name->m_strNickname;
    DeleteName(fromGroup, email);
    AddName(toGroup, email, nickname);
    return true;
}

std::vector<std::unique_ptr<Packet>> CContactEditor::Commit(CContactList& contacts) const
{
    return m_changes.Commit(contacts);
}

QString CContactEditor::AddFound(const QString& group, const QList<GroupMember>& users,
                                 IEditorPrompts& prompts)
{
    QString last;
    if (!FindGroup(group))
        return last;
    for (const GroupMember& user : users) {
        if (GroupHolds(group, user.m_strEmail)) {
            // The update is a nickname change like one made in the tree, so it reaches the
            // server with the rest.
            if (prompts.AskYesNo(
                    EditorText::UpdateFoundQuestion(user.m_strNickname, user.m_strEmail)))
                SetNickname(group, user.m_strEmail, user.m_strNickname);
        } else {
            // The group exists and lacks the address at this point, so the addition succeeds. A
            // user listed twice is added once and asked about the second time.
            AddName(group, user.m_strEmail, user.m_strNickname);
        }
        // Set also when the user declines the update, so the result does not prove that anything
        // changed.
        last = user.m_strEmail;
    }
    return last;
}

int AutoScrollStep(int pointerY, int treeHeight)
{
    // With a tree 200 pixels high, 0 to 15 scrolls up and 184 onwards scrolls down; a pointer
    // outside the tree counts as the nearer edge. In a tree lower than two margins the zones
    // overlap and up wins.
    if (pointerY < kAutoScrollMargin)
        return -1;
    if (pointerY >= treeHeight - kAutoScrollMargin)
        return 1;
    return 0;
}
