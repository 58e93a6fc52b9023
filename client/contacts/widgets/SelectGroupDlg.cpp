/*
 * Lets the user pick one group from a sorted list, or add one first. Both public constructors go
 * through the private one, which builds the widgets, and then fill the list and select a line. A
 * non-null m_pEditor marks the bound mode and decides how OnAddGroup checks and stores a new name.
 * Next records the choice in m_chosen before accepting, and Choose returns it once the modal loop
 * ends.
 */
#include "contacts/widgets/SelectGroupDlg.h"

#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/EditorHost.h"
#include "contacts/editor/EditorTexts.h"
#include "contacts/widgets/AddGroupDlg.h"
#include "contacts/widgets/SortedListWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSelectGroupDlg::CSelectGroupDlg(CContactEditor* editor, IEditorPrompts& prompts, QWidget* parent)
    : CBaseDlg(parent), m_pEditor(editor), m_prompts(prompts)
{
    setWindowTitle(EditorText::SelectGroupCaption());
    auto* label = new QLabel(EditorText::SelectGroupLabel(), this);
    m_pList = new CSortedListWidget(this);
    m_pList->setAccessibleName(EditorText::SelectGroupCaption());
    label->setBuddy(m_pList);
    m_pAddGroup = new QPushButton(tr("Add group..."), this);
    // Otherwise this button would become the default when it has the focus, and Return would press
    // it instead of Next.
    m_pAddGroup->setAutoDefault(false);
    auto* next = new QPushButton(tr("Next"), this);
    next->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(m_pAddGroup, &QPushButton::clicked, this, &CSelectGroupDlg::OnAddGroup);
    connect(next, &QPushButton::clicked, this, [this] {
        // The current line can be unselected, for example after a Ctrl+click on it, so both states
        // are checked.
        const QListWidgetItem* line = m_pList->currentItem();
        m_chosen = line && line->isSelected() ? std::optional(line->text()) : std::nullopt;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemDoubleClicked, next, &QPushButton::click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAddGroup);
    buttons->addStretch(1);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    resize(320, 300);
}

CSelectGroupDlg::CSelectGroupDlg(CContactEditor& editor, const QString& preselect,
                                 IEditorPrompts& prompts, QWidget* parent)
    : CSelectGroupDlg(&editor, prompts, parent)
{
    for (const QString& name : editor.GroupNames())
        m_pList->AddLine(name);
    Select(preselect);
}

CSelectGroupDlg::CSelectGroupDlg(const QStringList& names, IEditorPrompts& prompts, QWidget* parent)
    : CSelectGroupDlg(nullptr, prompts, parent)
{
    for (const QString& name : names)
        m_pList->AddLine(name);
    Select(QString());
}

void CSelectGroupDlg::Select(const QString& preselect)
{
    QListWidgetItem* line = nullptr;
    if (!preselect.isEmpty()) {
        // With the lines "Friends", "Workmates" and "Works", a preselect of "work" takes
        // "Workmates", the first match in list order.
        const auto found = m_pList->findItems(preselect, Qt::MatchStartsWith);
        if (!found.isEmpty())
            line = found.first();
    }
    if (!line)
        line = m_pList->item(0);
    // An empty list has no item 0: nothing becomes current, and Next then yields no group.
    if (line)
        m_pList->setCurrentItem(line);
}

void CSelectGroupDlg::OnAddGroup()
{
    const std::optional<QString> name = CAddGroupDlg::Ask(this);
    if (!name)
        return;
    // In bound mode AddGroup both tests the name and adds it to the working copy; a plain list
    // only looks for a line with exactly this text.
    const bool added = m_pEditor ? m_pEditor->AddGroup(*name) : !m_pList->FindLine(*name);
    if (!added) {
        m_prompts.ShowMessage(EditorText::GroupExists());
        return;
    }
    // The new line becomes current, so Next picks it right away.
    m_pList->setCurrentItem(m_pList->AddLine(*name));
}

std::optional<QString> CSelectGroupDlg::Choose()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_chosen;
}
