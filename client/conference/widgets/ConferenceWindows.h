#pragma once

// The conference windows' side of the client: it opens, raises and closes the conference
// windows, the invitation dialogs and the one conference center for the conference
// controller, and deletes what it opened when it goes.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/ConferenceController.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CConferenceCenterDlg;
class CConferenceDlg;
class CConferenceInviteDlg;
class CSettingsStore;
class IConferenceDesk;
class QWidget;

class CConferenceWindows : public QObject, public IConferenceUi
{
    Q_OBJECT

public:
    CConferenceWindows(IConferenceDesk& desk, const CSettingsStore& settings,
                       QObject* parent = nullptr);
    ~CConferenceWindows() override;

    // Invitation dialogs belong to this window (the main window).
    void SetInvitationOwner(QWidget* owner) { m_pOwner = owner; }
    // The main window's list of pending invitations.
    void SetPendingHooks(std::function<void(const QString&)> note,
                         std::function<void(const QString&)> clear);

    CConferenceDlg* WindowOf(const CConference& conference) const;
    QList<CConferenceDlg*> Windows() const;
    QList<CConferenceInviteDlg*> InvitationDialogs() const;
    CConferenceCenterDlg* CenterWindow() const;

    // IConferenceUi
    void OpenConferenceWindow(std::unique_ptr<CConference> conference) override;
    void RaiseConferenceWindow(CConference& conference) override;
    void CloseConferenceWindow(CConference& conference) override;
    void ShowInvitation(std::unique_ptr<CConferenceInvitation> invitation) override;
    void CloseInvitation(CConferenceInvitation& invitation) override;
    void NotePendingInvitation(const QString& name) override;
    void ClearPendingInvitation(const QString& name) override;
    void OpenCenterWindow(std::unique_ptr<CConferenceCenter> center) override;
    void RaiseCenterWindow(CConferenceCenter& center) override;
    void CloseCenterWindow(CConferenceCenter& center) override;

private:
    static void Raise(QWidget* window);

    IConferenceDesk& m_desk;
    const CSettingsStore& m_settings;
    QWidget* m_pOwner = nullptr;
    std::function<void(const QString&)> m_fnNotePending;
    std::function<void(const QString&)> m_fnClearPending;
    QList<QPointer<CConferenceDlg>> m_listWindows;
    QList<QPointer<CConferenceInviteDlg>> m_listInvitations;
    QPointer<CConferenceCenterDlg> m_pCenter;
};
