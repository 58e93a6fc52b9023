/*
 * Keeps the top-level windows of the conference feature and carries out the controller's requests
 * to open, raise and close them. A window is handed its conference, invitation or center by
 * unique_ptr, and later requests find it by the address of that object. The windows are tracked
 * through QPointer, so one deleted elsewhere reads as null; null entries are skipped on reading
 * and swept out when the next window is added.
 */
#include "conference/widgets/ConferenceWindows.h"

#include "conference/widgets/ConferenceCenterDlg.h"
#include "conference/widgets/ConferenceDlg.h"
#include "conference/widgets/ConferenceInviteDlg.h"

#include <QApplication>

CConferenceWindows::CConferenceWindows(IConferenceDesk& desk, const CSettingsStore& settings,
                                       QObject* parent)
    : QObject(parent), m_desk(desk), m_settings(settings)
{
}

CConferenceWindows::~CConferenceWindows()
{
    // An entry whose window has already gone gives a null pointer, and deleting null does nothing.
    for (const QPointer<CConferenceDlg>& window : std::as_const(m_listWindows))
        delete window.data();
    for (const QPointer<CConferenceInviteDlg>& dialog : std::as_const(m_listInvitations))
        delete dialog.data();
    delete m_pCenter.data();
}

void CConferenceWindows::SetPendingHooks(std::function<void(const QString&)> note,
                                         std::function<void(const QString&)> clear)
{
    // Either hook may be empty: both users test before calling, so an invitation may arrive before
    // the hooks are set.
    m_fnNotePending = std::move(note);
    m_fnClearPending = std::move(clear);
}

void CConferenceWindows::Raise(QWidget* window)
{
    // A minimised window would stay minimised under raise alone. A maximised one also returns to
    // its normal size here.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QList<CConferenceDlg*> CConferenceWindows::Windows() const
{
    // The result is a separate list of plain pointers, so a caller may delete a window while
    // walking it without disturbing m_listWindows.
    QList<CConferenceDlg*> out;
    for (const QPointer<CConferenceDlg>& window : m_listWindows) {
        if (window)
            out.append(window.data());
    }
    return out;
}

QList<CConferenceInviteDlg*> CConferenceWindows::InvitationDialogs() const
{
    QList<CConferenceInviteDlg*> out;
    for (const QPointer<CConferenceInviteDlg>& dialog : m_listInvitations) {
        if (dialog)
            out.append(dialog.data());
    }
    return out;
}

CConferenceDlg* CConferenceWindows::WindowOf(const CConference& conference) const
{
    // Matches by address, not by name or content; an unknown conference gives null.
    for (CConferenceDlg* window : Windows()) {
        if (&window->Conference() == &conference)
            return window;
    }
    return nullptr;
}

void CConferenceWindows::OpenConferenceWindow(std::unique_ptr<CConference> conference)
{
    // Without this sweep the list would grow by one dead entry for each conference closed.
    m_listWindows.removeAll(nullptr);
    // A top-level window of its own: it stays when the main window hides.
    auto* window = new CConferenceDlg(std::move(conference), m_desk, m_settings);
    m_listWindows.append(window);
    window->show();
}

void CConferenceWindows::RaiseConferenceWindow(CConference& conference)
{
    if (CConferenceDlg* window = WindowOf(conference))
        Raise(window);
}

// For a conference without a window this deletes null, which does nothing. Otherwise treat the
// reference as dead afterwards.
void CConferenceWindows::CloseConferenceWindow(CConference& conference)
{
    // At once: the controller counts on the conference being gone.
    delete WindowOf(conference);
}

void CConferenceWindows::ShowInvitation(std::unique_ptr<CConferenceInvitation> invitation)
{
    m_listInvitations.removeAll(nullptr);
    // Read before the dialog is shown, because showing it can move the activation to it.
    QWidget* active = QApplication::activeWindow();
    auto* dialog = new CConferenceInviteDlg(std::move(invitation), m_pOwner);
    m_listInvitations.append(dialog);
    dialog->show();
    // The user goes on typing where they were.
    if (active && active != dialog)
        active->activateWindow();
}

void CConferenceWindows::CloseInvitation(CConferenceInvitation& invitation)
{
    for (CConferenceInviteDlg* dialog : InvitationDialogs()) {
        if (&dialog->Invitation() == &invitation)
            dialog->Withdraw();
    }
}

void CConferenceWindows::NotePendingInvitation(const QString& name)
{
    if (m_fnNotePending)
        m_fnNotePending(name);
}

void CConferenceWindows::ClearPendingInvitation(const QString& name)
{
    if (m_fnClearPending)
        m_fnClearPending(name);
}

void CConferenceWindows::OpenCenterWindow(std::unique_ptr<CConferenceCenter> center)
{
    // The center window is replaced, not reused: the earlier one is deleted first, so there is at
    // most one.
    delete m_pCenter.data();
    m_pCenter = new CConferenceCenterDlg(std::move(center), m_settings);
    m_pCenter->show();
}

void CConferenceWindows::RaiseCenterWindow(CConferenceCenter&)
{
    if (m_pCenter)
        Raise(m_pCenter);
}

void CConferenceWindows::CloseCenterWindow(CConferenceCenter&)
{
    // Unlike a conference window, this one is asked to close rather than deleted, so m_pCenter
    // turns null only if closing deletes the window.
    if (m_pCenter)
        m_pCenter->close();
}

CConferenceCenterDlg* CConferenceWindows::CenterWindow() const
{
    return m_pCenter.data();
}
