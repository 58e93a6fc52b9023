#pragma once

// "Contact List": the modal editor of the contact list over the working copy. The tree mirrors
// the copy: every change goes to the copy first, then the tree is brought in line with it.
// OK accepts (the caller commits the copy), Cancel drops it.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/editor/EditorHost.h"
#include "ui/BaseDlg.h"

class CContactEditTree;
class CContactEditor;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

class CContactListDlg : public CBaseDlg, public IEditorBinding
{
    Q_OBJECT

public:
    CContactListDlg(CContactEditor& editor, IContactEditorHost& host, QWidget* parent = nullptr);

    CContactEditTree* Tree() const { return m_pTree; }
    QLabel* EmailLabel() const { return m_pEmail; }
    QPushButton* AddNamesButton() const { return m_pAddNames; }
    QPushButton* AddGroupButton() const { return m_pAddGroup; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* FindButton() const { return m_pFind; }

    QTreeWidgetItem* GroupItem(const QString& group) const;
    QTreeWidgetItem* NameItem(const QString& group, const QString& email) const;
    void SelectItem(QTreeWidgetItem* item);

    // IEditorBinding: the find window bound to this editor.
    std::optional<QString> ChooseGroup() override;
    void AddFound(const QString& group, const QList<GroupMember>& users) override;

public Q_SLOTS:
    void OnAddNames();
    void OnAddGroup();
    void OnDelete();
    void OnFind();
    // A name dropped on the tree: on a name (its group) or a group; elsewhere nothing changes.
    void OnNameDropped(const QString& email, const QString& group, QTreeWidgetItem* target);

private:
    void OnLabelEdited(QTreeWidgetItem* item, const QString& text);
    void OnCurrentChanged(QTreeWidgetItem* item);
    // Brings the tree in line with the working copy, keeping the items that still stand.
    void SyncTree();
    QString SelectedGroup() const;

    CContactEditor& m_editor;
    IContactEditorHost& m_host;
    CContactEditTree* m_pTree = nullptr;
    QLabel* m_pEmail = nullptr;
    QPushButton* m_pAddNames = nullptr;
    QPushButton* m_pAddGroup = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pFind = nullptr;
};
