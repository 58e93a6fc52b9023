#pragma once

// "Notify Friends": the addresses entered that belong to no registered user, all selected at
// first; OK gives the ones still selected, for the server to invite.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

class CSortedListWidget;

class CNotifyFriendsDlg : public CBaseDlg
{
    Q_OBJECT

public:
    explicit CNotifyFriendsDlg(const QStringList& addresses, QWidget* parent = nullptr);

    CSortedListWidget* List() const { return m_pList; }
    // The selected addresses in list order.
    QStringList Selected() const;

private:
    CSortedListWidget* m_pList = nullptr;
};
