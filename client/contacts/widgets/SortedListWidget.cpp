/*
 * Keeps lines sorted by inserting each at its place, and stores the contact behind a line in the
 * item's data roles. The readers walk the rows from the top, so results come in list order
 * whatever order the user clicked in.
 */
#include "contacts/widgets/SortedListWidget.h"

#include "contacts/ContactList.h"

namespace {
constexpr int kEmailRole = Qt::UserRole;
constexpr int kNicknameRole = Qt::UserRole + 1;
} // namespace

CSortedListWidget::CSortedListWidget(QWidget* parent) : QListWidget(parent) {}

QListWidgetItem* CSortedListWidget::AddLine(const QString& text, const GroupMember& member)
{
    int row = 0;
    // The scan relies on the lines being sorted already. Adding "Bob" to "Ann", "Bob" passes both,
    // since an equal line compares as 0, and inserts at row 2, the end.
    while (row < count() && CContactList::CompareNames(item(row)->text(), text) <= 0)
        ++row;
    auto* line = new QListWidgetItem(text);
    line->setData(kEmailRole, member.m_strEmail);
    line->setData(kNicknameRole, member.m_strNickname);
    insertItem(row, line);
    return line;
}

QListWidgetItem* CSortedListWidget::FindLine(const QString& text) const
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text() == text)
            return item(row);
    }
    return nullptr;
}

// The line must not be null; one added without a member gives empty strings.
GroupMember CSortedListWidget::MemberOf(const QListWidgetItem* line)
{
    return {line->data(kEmailRole).toString(), line->data(kNicknameRole).toString()};
}

QList<GroupMember> CSortedListWidget::SelectedMembers() const
{
    QList<GroupMember> members;
    // The limit counts selected lines, not rows, and the scan stops as soon as it is reached.
    for (int row = 0; row < count() && members.size() < GroupExchange::kMaxSelectedLines; ++row) {
        if (item(row)->isSelected())
            members.append(MemberOf(item(row)));
    }
    return members;
}

QStringList CSortedListWidget::SelectedTexts() const
{
    QStringList texts;
    for (int row = 0; row < count() && texts.size() < GroupExchange::kMaxSelectedLines; ++row) {
        if (item(row)->isSelected())
            texts.append(item(row)->text());
    }
    return texts;
}

void CSortedListWidget::SelectAll(bool bSelected)
{
    for (int row = 0; row < count(); ++row)
        item(row)->setSelected(bSelected);
}
