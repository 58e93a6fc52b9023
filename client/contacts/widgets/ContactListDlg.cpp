/*
 * Lets the user edit groups and names in a tree, while the editor object holds the actual data. A
 * change goes to the editor first; SyncTree then adds, relabels and removes tree items until they
 * match it, keeping those that still apply so that open groups and the selection survive. Groups
 * are matched by name and names by group and email, both stored on the items apart from their
 * labels. Messages, questions, the search and mail to new people go through the host.
 */
#include "contacts/widgets/ContactListDlg.h"

#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/EditorTexts.h"
#include "contacts/widgets/AddGroupDlg.h"
#include "contacts/widgets/AddNamesDlg.h"
#include "contacts/widgets/ContactEditTree.h"
#include "contacts/widgets/NotifyFriendsDlg.h"
#include "contacts/widgets/SelectGroupDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using Kind = CContactEditTree::Kind;

CContactListDlg::CContactListDlg(CContactEditor& editor, IContactEditorHost& host, QWidget* parent)
    : CBaseDlg(parent), m_editor(editor), m_host(host)
{
    setWindowTitle(EditorText::ContactListCaption());
    setSizeGripEnabled(true);

    m_pTree = new CContactEditTree(this);
    m_pTree->setAccessibleName(EditorText::ContactListCaption());
    m_pEmail = new QLabel(this);
    // Shows the address letter for letter; a label left to detect the format itself could take
    // some text for markup.
    m_pEmail->setTextFormat(Qt::PlainText);
    m_pEmail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* intro = new QLabel(EditorText::EditorIntro(), this);
    intro->setWordWrap(true);

    m_pAddNames = new QPushButton(tr("Add names..."), this);
    m_pAddGroup = new QPushButton(tr("Add group..."), this);
    m_pDelete = new QPushButton(tr("Delete"), this);
    m_pFind = new QPushButton(tr("Find..."), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    // Buttons in a dialog are auto-default at first, so whichever had the focus would take Enter.
    // With that off for the others, Enter stays with OK.
    for (QPushButton* b : {m_pAddNames, m_pAddGroup, m_pDelete, m_pFind, cancel})
        b->setAutoDefault(false);

    connect(m_pAddNames, &QPushButton::clicked, this, &CContactListDlg::OnAddNames);
    connect(m_pAddGroup, &QPushButton::clicked, this, &CContactListDlg::OnAddGroup);
    connect(m_pDelete, &QPushButton::clicked, this, &CContactListDlg::OnDelete);
    connect(m_pFind, &QPushButton::clicked, this, &CContactListDlg::OnFind);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pTree, &CContactEditTree::labelEdited, this, &CContactListDlg::OnLabelEdited);
    connect(m_pTree, &CContactEditTree::nameDropped, this, &CContactListDlg::OnNameDropped);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { OnCurrentChanged(item); });

    auto* left = new QVBoxLayout;
    left->addWidget(m_pTree, 1);
    left->addWidget(m_pEmail);
    auto* right = new QVBoxLayout;
    right->addWidget(intro);
    right->addSpacing(8);
    for (QPushButton* b : {m_pAddNames, m_pAddGroup, m_pDelete, m_pFind})
        right->addWidget(b);
    right->addStretch(1);
    right->addWidget(ok);
    right->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(460, 400);

    // Comes last because it fills the tree and sets the address label, which both have to exist by
    // now.
    SyncTree();
}

// Compares the stored group name, not the label, so a group is found under its old name while its
// label is being edited. The match is exact, including case; null means there is none.
QTreeWidgetItem* CContactListDlg::GroupItem(const QString& group) const
{
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pTree->topLevelItem(i);
        if (CContactEditTree::GroupOf(item) == group)
            return item;
    }
    return nullptr;
}

// Needs the group as well, because the same address can have an item in more than one group. A
// missing group gives null, as a missing name does.
QTreeWidgetItem* CContactListDlg::NameItem(const QString& group, const QString& email) const
{
    QTreeWidgetItem* groupItem = GroupItem(group);
    for (int i = 0; groupItem && i < groupItem->childCount(); ++i) {
        if (CContactEditTree::EmailOf(groupItem->child(i)) == email)
            return groupItem->child(i);
    }
    return nullptr;
}

// Must run after each change to the editor. It may delete items, so an item pointer taken earlier
// must not be used afterwards unless its name is known to remain.
void CContactListDlg::SyncTree()
{
    QSet<QString> groups;
    for (const auto& group : m_editor.Groups()) {
        groups.insert(group->m_strName);
        QTreeWidgetItem* groupItem = GroupItem(group->m_strName);
        if (!groupItem)
            groupItem = m_pTree->NewGroupItem(group->m_strName);
        QSet<QString> emails;
        for (const EditorName& name : group->m_listNames) {
            emails.insert(name.m_strEmail);
            QTreeWidgetItem* item = NameItem(group->m_strName, name.m_strEmail);
            if (!item)
                m_pTree->NewNameItem(groupItem, name.m_strEmail, name.m_strNickname);
            else if (item->text(0) != name.m_strNickname)
                item->setText(0, name.m_strNickname);
        }
        // Goes backwards because removing a child shifts the ones after it: with children 1 and 2
        // outdated, taking 2 first leaves 1 in its place. takeChild hands over the item, so it is
        // deleted here.
        for (int i = groupItem->childCount() - 1; i >= 0; --i) {
            if (!emails.contains(CContactEditTree::EmailOf(groupItem->child(i))))
                delete groupItem->takeChild(i);
        }
    }
    for (int i = m_pTree->topLevelItemCount() - 1; i >= 0; --i) {
        if (!groups.contains(CContactEditTree::GroupOf(m_pTree->topLevelItem(i))))
            delete m_pTree->takeTopLevelItem(i);
    }
    m_pTree->sortItems(0, Qt::AscendingOrder);
    // Sets the address again from whatever item is current after the removals, or empties it if
    // there is none.
    OnCurrentChanged(m_pTree->currentItem());
}

void CContactListDlg::SelectItem(QTreeWidgetItem* item)
{
    // Callers pass the result of a lookup straight in, so finding nothing leaves the selection
    // alone.
    if (!item)
        return;
    m_pTree->setCurrentItem(item);
    m_pTree->scrollToItem(item);
    // setCurrentItem sends no signal if the item is already current, and the label may have been
    // cleared since, as OnNameDropped does.
    OnCurrentChanged(item);
}

void CContactListDlg::OnCurrentChanged(QTreeWidgetItem* item)
{
    m_pEmail->setText(item && CContactEditTree::KindOf(item) == Kind::Name
                          ? CContactEditTree::EmailOf(item)
                          : QString());
}

QString CContactListDlg::SelectedGroup() const
{
    const QTreeWidgetItem* item = m_pTree->currentItem();
    // An item can be current without being selected, after clearSelection; that counts as no
    // selection. A selected name gives the group it is in.
    return item && item->isSelected() ? CContactEditTree::GroupOf(item) : QString();
}

std::optional<QString> CContactListDlg::ChooseGroup()
{
    // The selected group is passed in as the starting choice. The tree is synced even when no
    // group is chosen.
    CSelectGroupDlg dlg(m_editor, SelectedGroup(), m_host, this);
    const std::optional<QString> group = dlg.Choose();
    // "Add group..." in it may have made a group.
    SyncTree();
    return group;
}

void CContactListDlg::OnAddGroup()
{
    const std::optional<QString> name = CAddGroupDlg::Ask(this);
    if (!name)
        return;
    if (!m_editor.AddGroup(*name)) {
        m_host.ShowMessage(EditorText::GroupExists());
        return;
    }
    // The new group has an item only after the sync, so selecting it has to come second.
    SyncTree();
    SelectItem(GroupItem(*name));
}

void CContactListDlg::OnAddNames()
{
    const std::optional<QString> group = ChooseGroup();
    if (!group)
        return;
    CAddNamesDlg names(m_editor, *group, m_host, this);
    if (names.exec() != QDialog::Accepted)
        return;
    SyncTree();
    // Empty when no name was added; the selection then stays as it was.
    if (!names.LastAdded().isEmpty())
        SelectItem(NameItem(*group, names.LastAdded()));
    if (names.Unregistered().isEmpty())
        return;
    // Addresses that are not registered are offered in a second dialog, and the host mails only
    // those left selected there.
    CNotifyFriendsDlg notify(names.Unregistered(), this);
    if (notify.exec() != QDialog::Accepted)
        return;
    // Nothing to ask the server for when every line was deselected.
    if (const QStringList chosen = notify.Selected(); !chosen.isEmpty())
        m_host.EmailNewPeople(chosen);
}

void CContactListDlg::OnDelete()
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || !item->isSelected()) {
        m_host.ShowMessage(EditorText::NothingSelected());
        return;
    }
    if (CContactEditTree::KindOf(item) == Kind::Group) {
        if (!m_host.AskYesNo(EditorText::RemoveGroupQuestion()))
            return;
        m_editor.DeleteGroup(CContactEditTree::GroupOf(item));
    } else {
        if (!m_host.AskYesNo(EditorText::RemoveNameQuestion()))
            return;
        // Both values are read from the item before SyncTree deletes it; the pointer is not valid
        // after that.
        m_editor.DeleteName(CContactEditTree::GroupOf(item), CContactEditTree::EmailOf(item));
    }
    SyncTree();
}

void CContactListDlg::OnFind()
{
    m_host.RunFind(*this);
    SyncTree();
}

void CContactListDlg::AddFound(const QString& group, const QList<GroupMember>& users)
{
    const QString last = m_editor.AddFound(group, users, m_host);
    SyncTree();
    // The editor returns the address to select; an empty one leaves the selection unchanged.
    if (!last.isEmpty())
        SelectItem(NameItem(group, last));
}

void CContactListDlg::OnLabelEdited(QTreeWidgetItem* item, const QString& text)
{
    // Read before anything is renamed: the item still carries the old name, and the editor knows
    // the group by it.
    const QString group = CContactEditTree::GroupOf(item);
    if (CContactEditTree::KindOf(item) == Kind::Name) {
        // If the editor returns a label, that is shown in place of the typed text.
        const auto result = m_editor.SetNickname(group, CContactEditTree::EmailOf(item), text);
        if (result.m_strLabel)
            item->setText(0, *result.m_strLabel);
    } else {
        const auto result = m_editor.RenameGroup(group, text);
        if (result.m_refusal == CContactEditor::RenameRefusal::Exists)
            m_host.ShowMessage(EditorText::GroupExists());
        if (result.m_strLabel) {
            // The item and its names follow the group to its new name, so it stays open or
            // closed as it was.
            item->setText(0, *result.m_strLabel);
            // Without this SyncTree would find no item for the new name, make a fresh one and
            // delete this one with its open state. The children carry the group too, and a later
            // delete or move of a name reads it from there.
            CContactEditTree::SetGroupOf(item, *result.m_strLabel);
            for (int i = 0; i < item->childCount(); ++i)
                CContactEditTree::SetGroupOf(item->child(i), *result.m_strLabel);
        }
    }
    SyncTree();
}

void CContactListDlg::OnNameDropped(const QString& email, const QString& group,
                                    QTreeWidgetItem* target)
{
    // A drop on empty space has no target and changes nothing. A drop on a name counts for the
    // group that name is in.
    if (!target)
        return;
    const QString targetGroup = CContactEditTree::GroupOf(target);
    if (!m_editor.MoveName(email, group, targetGroup))
        return;
    // Read before SyncTree, which may delete items. The moved name will be visible if it was
    // dropped on a name or on an open group.
    const bool shown = CContactEditTree::KindOf(target) == Kind::Name || target->isExpanded();
    SyncTree();
    if (shown) {
        SelectItem(NameItem(targetGroup, email));
    } else {
        // Selecting the name would scroll to it and so open the closed group. Instead nothing
        // stays selected, and Delete then reports that instead of acting on the item that is still
        // current.
        m_pTree->clearSelection();
        m_pEmail->clear();
    }
}
