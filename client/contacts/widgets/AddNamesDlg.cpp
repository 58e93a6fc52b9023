/*
 * Collects addresses for one group in a CAddNamesList and shows them in a two-column tree. The
 * list is the authority and the tree only a picture of it: Add, Delete and a nickname edit change
 * the list first, and the tree is then rebuilt from it. The address field drives both Add and
 * Delete, and clicking a row fills it. Done hands the list to the editor and closes the dialog;
 * Cancel closes it without that step.
 */
#include "contacts/widgets/AddNamesDlg.h"

#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/EditorHost.h"
#include "contacts/editor/EditorTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kNicknameColumn = 0;
constexpr int kEmailColumn = 1;

// The address stays as it was looked up: its column opens no editor.
class CReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }
};
} // namespace

CAddNamesDlg::CAddNamesDlg(CContactEditor& editor, const QString& group, IContactEditorHost& host,
                           QWidget* parent)
    : CBaseDlg(parent), m_editor(editor), m_host(host), m_rows(editor, group)
{
    setWindowTitle(EditorText::AddNamesCaption());
    auto* label = new QLabel(EditorText::AddNamesLabel(), this);
    m_pEmail = new QLineEdit(this);
    label->setBuddy(m_pEmail);
    m_pAdd = new QPushButton(tr("Add"), this);
    // Enter in the address field presses Add. The other buttons have autoDefault turned off, since
    // they would otherwise become the default while focused and Enter could close the dialog or
    // delete a row.
    m_pAdd->setDefault(true);
    m_pDelete = new QPushButton(tr("Delete"), this);
    m_pDelete->setAutoDefault(false);

    m_pRows = new QTreeWidget(this);
    m_pRows->setAccessibleName(EditorText::AddNamesCaption());
    m_pRows->setColumnCount(2);
    m_pRows->setHeaderLabels({tr("Nickname"), tr("Email")});
    m_pRows->setColumnWidth(kNicknameColumn, 100);
    m_pRows->setColumnWidth(kEmailColumn, 150);
    m_pRows->setRootIsDecorated(false);
    m_pRows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pRows->setEditTriggers(QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    // The editable flag set in ShowRows covers a whole row, so this delegate is what keeps the
    // address column fixed. The view does not take ownership of a delegate, hence the tree as its
    // parent.
    m_pRows->setItemDelegateForColumn(kEmailColumn, new CReadOnlyDelegate(m_pRows));

    m_pDone = new QPushButton(tr("Done"), this);
    m_pDone->setAutoDefault(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAutoDefault(false);

    connect(m_pAdd, &QPushButton::clicked, this, &CAddNamesDlg::OnAdd);
    connect(m_pDelete, &QPushButton::clicked, this, &CAddNamesDlg::OnDelete);
    connect(m_pDone, &QPushButton::clicked, this, &CAddNamesDlg::OnDone);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pRows, &QTreeWidget::itemChanged, this, &CAddNamesDlg::OnRowChanged);
    // Delete works on the text in the field, so copying the address there makes it act on the
    // clicked row. A Ctrl+click that deselects the row leaves the field as it was.
    connect(m_pRows, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (m_pRows->selectedItems().size() == 1)
            m_pEmail->setText(item->text(kEmailColumn));
    });

    auto* entry = new QGridLayout;
    entry->addWidget(label, 0, 0, 1, 3);
    entry->addWidget(m_pEmail, 1, 0);
    entry->addWidget(m_pAdd, 1, 1);
    entry->addWidget(m_pDelete, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pDone);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(m_pRows, 1);
    layout->addLayout(buttons);
    resize(380, 320);
}

void CAddNamesDlg::OnAdd()
{
    // Only Added rebuilds the rows. A cancelled check shows no message, as the user ended it. The
    // typed text stays in the field in every case, ready to be corrected.
    switch (m_rows.Add(m_pEmail->text(), m_host)) {
    case CAddNamesList::AddOutcome::Invalid:
        m_host.ShowMessage(EditorText::InvalidAddress());
        break;
    case CAddNamesList::AddOutcome::AlreadyEntered:
        m_host.ShowMessage(EditorText::AlreadyEntered());
        break;
    case CAddNamesList::AddOutcome::Cancelled:
        break;
    case CAddNamesList::AddOutcome::Added:
        ShowRows();
        break;
    }
    m_pEmail->setFocus();
}

void CAddNamesDlg::OnDelete()
{
    m_rows.Delete(m_pEmail->text());
    ShowRows();
}

void CAddNamesDlg::OnDone()
{
    // Stored before accept, so that LastAdded is ready when the caller's exec returns. After
    // Cancel it is still empty.
    m_strLastAdded = m_rows.Done(m_editor);
    accept();
}

void CAddNamesDlg::ShowRows()
{
    // Setting the flags of an item already in the tree raises itemChanged. Without this guard
    // OnRowChanged would take each refill for a nickname edit and queue another ShowRows, which
    // would refill again without end.
    m_bFilling = true;
    m_pRows->clear();
    for (const AddNamesRow& row : m_rows.Rows()) {
        auto* item = new QTreeWidgetItem(m_pRows, {row.m_strNickname, row.m_strEmail});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_bFilling = false;
}

void CAddNamesDlg::OnRowChanged(QTreeWidgetItem* item, int column)
{
    if (m_bFilling || column != kNicknameColumn)
        return;
    // The row is identified by its address, not by its position, because the order of the rows
    // follows the nicknames and can change with this very edit.
    m_rows.SetNickname(item->text(kEmailColumn), item->text(kNicknameColumn));
    // Laid out again after the edit has finished: the row may move.
    QMetaObject::invokeMethod(this, &CAddNamesDlg::ShowRows, Qt::QueuedConnection);
}
