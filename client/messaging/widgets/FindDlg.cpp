/*
 * Builds a search form and a result table and runs lookups through the messaging controller.
 * OnLookup hands the four fields to Find and, once answered, ShowResults rebuilds the table from
 * the controller's last response. OnAdd then works from the table rows themselves: it reads the
 * selected ones, asks the editor for a group and passes both on. That path needs an editor set
 * through SetEditor.
 */
#include "messaging/widgets/FindDlg.h"

#include "contacts/editor/EditorHost.h"
#include "messaging/FindRules.h"
#include "messaging/MessagingTexts.h"
#include "messaging/widgets/MessagingWindows.h"
#include "ui/IconStore.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CFindDlg::CFindDlg(CMessagingWindows& windows, QWidget* parent)
    : CBaseDlg(parent), m_windows(windows)
{
    setWindowTitle(MessagingText::FindCaption());
    setSizeGripEnabled(true);

    m_pEmail = new QLineEdit(this);
    m_pNickname = new QLineEdit(this);
    m_pFirstName = new QLineEdit(this);
    m_pLastName = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Email:"), m_pEmail);
    form->addRow(tr("Nickname:"), m_pNickname);
    form->addRow(tr("First Name:"), m_pFirstName);
    form->addRow(tr("Last Name:"), m_pLastName);
    auto* hint = new QLabel(tr("Parts of words find every user whose entry holds them; "
                               "* stands for any run of characters."),
                            this);
    hint->setWordWrap(true);

    auto* lookup = new QPushButton(tr("Lookup"), this);
    // Enter in one of the four fields clicks this button.
    lookup->setDefault(true);
    m_pAdd = new QPushButton(tr("Add..."), this);
    // Enabled by the contact list editor that opens this window: the results join its copy.
    m_pAdd->setEnabled(false);
    auto* done = new QPushButton(tr("Done"), this);
    // Push buttons in a dialog are auto-default and take over Enter while focused. With that off,
    // Lookup stays the default when the focus is on Done.
    done->setAutoDefault(false);
    connect(lookup, &QPushButton::clicked, this, &CFindDlg::OnLookup);
    connect(m_pAdd, &QPushButton::clicked, this, &CFindDlg::OnAdd);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    m_pResults = new QTreeWidget(this);
    m_pResults->setColumnCount(4);
    m_pResults->setAccessibleName(tr("Results"));
    // The column order is a contract: ShowResults fills the columns in this order, and OnAdd reads
    // nickname and email by the numbers 0 and 1.
    m_pResults->setHeaderLabels({tr("Nickname"), tr("Email"), tr("First Name"), tr("Last Name")});
    m_pResults->setRootIsDecorated(false);
    m_pResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The widths add up to 650, which is less than the 700 the window opens with.
    for (const auto& [column, width] : {std::pair{0, 125}, {1, 175}, {2, 175}, {3, 175}})
        m_pResults->setColumnWidth(column, width);
    m_pResultsBox = new QGroupBox(MessagingText::ResultsCaption(0), this);
    auto* boxLayout = new QVBoxLayout(m_pResultsBox);
    boxLayout->addWidget(m_pResults);
    auto* legend = new QLabel(this);
    legend->setPixmap(CIconStore::Pixmap(IconId::StatusOnline));
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(legend);
    legendRow->addWidget(new QLabel(tr("Online"), this));
    legendRow->addStretch(1);
    boxLayout->addLayout(legendRow);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(lookup);
    buttons->addWidget(m_pAdd);
    buttons->addWidget(done);
    buttons->addStretch(1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(m_pResultsBox, 1);
    resize(700, 460);
}

void CFindDlg::OnLookup()
{
    // The fields go in as typed, by position: email, nickname, first name, last name.
    const FindCriteria criteria{m_pEmail->text(), m_pNickname->text(), m_pFirstName->text(),
                                m_pLastName->text()};
    switch (m_windows.Controller().Find(criteria)) {
    // Nothing was looked up, so the earlier results and their count stay on screen.
    case CMessagingController::FindOutcome::NoCriteria:
        return;
    // A cancelled lookup empties the table, so rows of an earlier search can't be taken for its
    // answer.
    case CMessagingController::FindOutcome::Cancelled:
        m_pResultsBox->setTitle(MessagingText::ResultsCaption(0));
        m_pResults->clear();
        return;
    case CMessagingController::FindOutcome::Answered:
        ShowResults();
        return;
    }
}

void CFindDlg::ShowResults()
{
    // An "ERROR" answer carries no results: the window shows none.
    const FindResponse& response = m_windows.Controller().LastFindResponse();
    // Clearing first also drops the selection, so Add has nothing to work on until the user
    // selects new rows.
    m_pResults->clear();
    m_pResultsBox->setTitle(MessagingText::ResultsCaption(int(response.m_results.size())));
    for (const FindResult& result : response.m_results) {
        // Passing the tree as parent appends the row, which keeps the order of the response.
        auto* item = new QTreeWidgetItem(m_pResults, {result.m_strNickname, result.m_strEmail,
                                                      result.m_strFirstName, result.m_strLastName});
        item->setIcon(
            0, CIconStore::Icon(result.m_bOnline ? IconId::StatusOnline : IconId::StatusOffline));
    }
}

void CFindDlg::SetEditor(IEditorBinding* editor)
{
    // A plain pointer is kept, so the editor has to outlive its use here or be replaced by a call
    // with null, which also disables the button.
    m_pEditor = editor;
    m_pAdd->setEnabled(editor != nullptr);
}

void CFindDlg::OnAdd()
{
    if (!m_pEditor)
        return;
    const QList<QTreeWidgetItem*> rows = m_pResults->selectedItems();
    // Tested before the group question, so the user isn't asked for a group when no row is
    // selected.
    if (rows.isEmpty())
        return;
    // No value means that no group was chosen and ends the action; an empty string inside the
    // optional would still count as a choice.
    const std::optional<QString> group = m_pEditor->ChooseGroup();
    if (!group)
        return;
    // Members take the email first and the nickname second, the reverse of the column order, hence
    // text(1) before text(0).
    QList<GroupMember> users;
    for (const QTreeWidgetItem* row : rows)
        users.append({row->text(1), row->text(0)});
    m_pEditor->AddFound(*group, users);
}
