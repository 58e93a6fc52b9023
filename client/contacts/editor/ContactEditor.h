#pragma once

// The contact list editor's working copy: the groups and names as they stand in the editor,
// and every change made to them as a pending change (CContactEditChanges). The model and the
// server learn of the changes only at Commit. The tree of the editor window mirrors this copy;
// it keeps the group name and e-mail address on each item and finds the records by them.
//
// Group names are unique in the copy (exact comparison, as in the model), so a group is
// known by its name.

#include "contacts/editor/ContactEditChanges.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CContactList;
class IEditorPrompts;
class Packet;
struct GroupMember;
struct GroupSnapshot;

struct EditorName
{
    QString m_strEmail;
    QString m_strNickname;
    QString m_strGroup;
};

struct EditorGroup
{
    QString m_strName;
    std::vector<EditorName> m_listNames; // in the order they came
};

// While a name is dragged over the tree, a timer every kAutoScrollMs scrolls it by one item
// when the pointer is within kAutoScrollMargin pixels of its top or bottom edge: -1 up, +1
// down, 0 not at all.
inline constexpr int kAutoScrollMs = 50;
inline constexpr int kAutoScrollMargin = 16;
int AutoScrollStep(int pointerY, int treeHeight);

class CContactEditor
{
public:
    explicit CContactEditor(const QList<GroupSnapshot>& groups);

    // Groups in name order (ignoring case, as the tree shows them).
    const std::vector<std::unique_ptr<EditorGroup>>& Groups() const { return m_listGroups; }
    QStringList GroupNames() const;
    const EditorGroup* FindGroup(const QString& name) const;
    const EditorName* FindName(const QString& group, const QString& email) const;
    bool GroupHolds(const QString& group, const QString& email) const
    {
        return FindName(group, email) != nullptr;
    }

    // False when a group of exactly that name exists ("Group already exists."). Any other
    // text is taken as it is, the empty one included.
    bool AddGroup(const QString& name);
    // False when the group does not exist or already holds the address.
    bool AddName(const QString& group, const QString& email, const QString& nickname);
    // Deleting a group deletes its names with it.
    bool DeleteGroup(const QString& name);
    bool DeleteName(const QString& group, const QString& email);

    // Edits of a label in place. The text is trimmed; the result is the label to show, or none
    // when the edit is refused and the old label stays.
    enum class RenameRefusal
    {
        Empty,  // white space only
        Exists, // another group already has that name
    };
    struct RenameResult
    {
        std::optional<QString> m_strLabel;
        std::optional<RenameRefusal> m_refusal;
    };
    RenameResult RenameGroup(const QString& group, const QString& text);
    RenameResult SetNickname(const QString& group, const QString& email, const QString& text);

    // A name dragged to another group. False (nothing changes) when the name is not there, the
    // target does not exist, is the name's own group or already holds the address.
    bool MoveName(const QString& email, const QString& fromGroup, const QString& toGroup);

    // Users chosen in the find window join the group; for one the group already holds, the
    // user is asked whether to update its nickname. Gives the address last handled.
    QString AddFound(const QString& group, const QList<GroupMember>& users,
                     IEditorPrompts& prompts);

    const CContactEditChanges& Changes() const { return m_changes; }
    // Applies the pending changes to the model and gives the five messages, in order, for the
    // batch sender.
    std::vector<std::unique_ptr<Packet>> Commit(CContactList& contacts) const;

private:
    EditorGroup* Group(const QString& name);
    EditorGroup& InsertGroup(const QString& name);

    std::vector<std::unique_ptr<EditorGroup>> m_listGroups;
    CContactEditChanges m_changes;
};
