#pragma once

// "Conference Invitation": who invites to which conference, "Always accept conference
// invitations", Yes and No. It comes up without taking the keyboard from the window the user
// is in. "No" and closing decline; it owns its invitation and goes when answered.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/ConferenceInvitation.h"
#include "ui/BaseDlg.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

class CConferenceInviteDlg : public CBaseDlg
{
    Q_OBJECT

public:
    CConferenceInviteDlg(std::unique_ptr<CConferenceInvitation> invitation,
                         QWidget* owner = nullptr);
    ~CConferenceInviteDlg() override;

    CConferenceInvitation& Invitation() { return *m_pInvitation; }
    // Withdrawn: the dialog goes without an answer.
    void Withdraw();

    QLabel* Text() const { return m_pText; }
    QCheckBox* AlwaysAccept() const { return m_pAlways; }
    QPushButton* YesButton() const { return m_pYes; }
    QPushButton* NoButton() const { return m_pNo; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<CConferenceInvitation> m_pInvitation;
    QLabel* m_pText = nullptr;
    QCheckBox* m_pAlways = nullptr;
    QPushButton* m_pYes = nullptr;
    QPushButton* m_pNo = nullptr;
};
