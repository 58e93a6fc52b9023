#pragma once

// The base of the send and receive group windows: a group to be sent or being received: its name,
// editable, and its members, all selected at first. OK hands the name and the selected members to
// the handler, which says whether the window closes; Cancel, the close box and Escape tell the
// handler too.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/editor/GroupExchange.h"
#include "ui/BaseDlg.h"

class CSortedListWidget;
class QLineEdit;

class CGroupMembersDlg : public CBaseDlg
{
    Q_OBJECT

public:
    QLineEdit* NameEdit() const { return m_pName; }
    CSortedListWidget* Members() const { return m_pMembers; }

public Q_SLOTS:
    void OnOk();
    void reject() override;

protected:
    CGroupMembersDlg(const QString& caption, const QString& label, const QString& name,
                     const QList<GroupMember>& members, IGroupEditHandler& handler,
                     QWidget* parent);

private:
    IGroupEditHandler& m_handler;
    QLineEdit* m_pName = nullptr;
    CSortedListWidget* m_pMembers = nullptr;
};
