#pragma once

// "Quorvantis Receive Group": a group another user sends, its name and members to edit.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/widgets/GroupMembersDlg.h"

class CReceiveGroupDlg : public CGroupMembersDlg
{
    Q_OBJECT

public:
    CReceiveGroupDlg(const GroupExchange::ReceivedGroup& group, IGroupEditHandler& handler,
                     QWidget* parent = nullptr);
};
