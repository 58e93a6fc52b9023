#pragma once

// "Select Group": the group to add names to. Bound to the contact list editor, its lines are
// the editor's groups and "Add group..." adds a group to the working copy; over a plain list of
// names (the online users and conference windows), "Add group..." only adds a line, and the
// caller makes the group.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

#include <optional>

class CContactEditor;
class CSortedListWidget;
class IEditorPrompts;
class QPushButton;

class CSelectGroupDlg : public CBaseDlg
{
    Q_OBJECT

public:
    // The preselected group is found as the list finds a line by its leading characters,
    // ignoring case; without one, or when none is found, the first line is selected.
    CSelectGroupDlg(CContactEditor& editor, const QString& preselect, IEditorPrompts& prompts,
                    QWidget* parent = nullptr);
    CSelectGroupDlg(const QStringList& names, IEditorPrompts& prompts, QWidget* parent = nullptr);

    CSortedListWidget* List() const { return m_pList; }
    QPushButton* AddGroupButton() const { return m_pAddGroup; }
    // After Next: the selected line, or none when no line is selected (a group may have the
    // empty name).
    std::optional<QString> ChosenGroup() const { return m_chosen; }

    // Runs the dialog: the chosen group on Next, none on Cancel or with no group to choose.
    std::optional<QString> Choose();

public Q_SLOTS:
    void OnAddGroup();

private:
    CSelectGroupDlg(CContactEditor* editor, IEditorPrompts& prompts, QWidget* parent);
    void Select(const QString& preselect);

    CContactEditor* m_pEditor = nullptr; // bound mode
    IEditorPrompts& m_prompts;
    CSortedListWidget* m_pList = nullptr;
    QPushButton* m_pAddGroup = nullptr;
    std::optional<QString> m_chosen;
};
