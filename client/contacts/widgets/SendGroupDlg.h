#pragma once

// "Send Group": whom to send a group to, chosen among the contacts online.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/ContactList.h"
#include "ui/BaseDlg.h"

class CSortedListWidget;
class IGroupRecipientsHandler;

class CSendGroupDlg : public CBaseDlg
{
    Q_OBJECT

public:
    CSendGroupDlg(const QList<ContactInfo>& online, IGroupRecipientsHandler& handler,
                  QWidget* parent = nullptr);

    CSortedListWidget* List() const { return m_pList; }

public Q_SLOTS:
    void OnOk();

private:
    IGroupRecipientsHandler& m_handler;
    CSortedListWidget* m_pList = nullptr;
};
