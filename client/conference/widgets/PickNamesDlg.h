#pragma once

// "Pick Names": the contacts offered, each with a check box (all unchecked), the caller's
// prompt under them, OK and Cancel. OK gives the checked contacts in list order.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/Conference.h"
#include "ui/BaseDlg.h"

class CContactCheckList;
class QLabel;

class CPickNamesDlg : public CBaseDlg
{
    Q_OBJECT

public:
    CPickNamesDlg(const QString& prompt, const ConferencePersons& contacts,
                  QWidget* parent = nullptr);

    // The checked contacts; empty unless the dialog was accepted.
    ConferencePersons Checked() const;
    CContactCheckList* List() const { return m_pList; }
    QLabel* Prompt() const { return m_pPrompt; }

private:
    ConferencePersons m_listContacts;
    CContactCheckList* m_pList = nullptr;
    QLabel* m_pPrompt = nullptr;
};
