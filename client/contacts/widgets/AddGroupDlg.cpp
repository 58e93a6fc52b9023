/*
 * Shows a small modal dialog with one name field and returns what was typed. Ask creates the
 * dialog on the stack, runs it and reads the field before the dialog is destroyed.
 */
#include "contacts/widgets/AddGroupDlg.h"

#include "contacts/editor/EditorTexts.h"

#include "contacts/widgets/OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAddGroupDlg::CAddGroupDlg(QWidget* parent) : CBaseDlg(parent)
{
    setWindowTitle(EditorText::AddGroupCaption());
    auto* label = new QLabel(EditorText::AddGroupLabel(), this);
    m_pName = new QLineEdit(this);
    label->setBuddy(m_pName);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pName);
    layout->addWidget(buttons);
    setMinimumWidth(280);
}

QString CAddGroupDlg::GroupName() const
{
    return m_pName->text();
}

// Callers must test the optional itself, not the text: OK on an empty field returns an empty
// string, while only leaving without OK returns none.
std::optional<QString> CAddGroupDlg::Ask(QWidget* parent)
{
    CAddGroupDlg dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.GroupName();
}
