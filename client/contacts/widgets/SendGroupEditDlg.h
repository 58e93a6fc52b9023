#pragma once

// "Quorvantis Send Group": the group about to be sent, its name and members to edit.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/widgets/GroupMembersDlg.h"

class CSendGroupEditDlg : public CGroupMembersDlg
{
    Q_OBJECT

public:
    CSendGroupEditDlg(const QString& name, const QList<GroupMember>& members,
                      IGroupEditHandler& handler, QWidget* parent = nullptr);
};
