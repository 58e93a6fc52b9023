#pragma once

// A list whose lines stay in the contact list's name order (ignoring case; a line equal to
// others goes after them), each line carrying the address and nickname it stands for, so a
// selected line maps back to its contact.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/editor/GroupExchange.h"

#include <QListWidget>

class CSortedListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CSortedListWidget(QWidget* parent = nullptr);

    // Inserts the line in its sorted place and gives it.
    QListWidgetItem* AddLine(const QString& text, const GroupMember& member = {});
    // The first line of exactly that text.
    QListWidgetItem* FindLine(const QString& text) const;
    static GroupMember MemberOf(const QListWidgetItem* item);

    // The selected lines in list order, at most GroupExchange::kMaxSelectedLines of them.
    QList<GroupMember> SelectedMembers() const;
    QStringList SelectedTexts() const;
    void SelectAll(bool bSelected);
};
