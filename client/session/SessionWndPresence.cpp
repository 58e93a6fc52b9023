// Presence: contacts signing on and off, going away and coming back; the user's own away and
// hidden states with the status box, the Away button and the automatic away when idle.

#include "session/SessionWnd.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/IdleSampler.h"
#include "session/IncomingParams.h"
#include "core/SessionClock.h"
#include "session/SessionTexts.h"

#include <cstdlib>

namespace {

// Turns presence commands into contact list changes, status texts, sounds and events, and sends
// the user's own away and hidden changes to the server. The status box, the Away button and the
// idle timer all go through SetOwnAway and SetOwnHidden, which do nothing when the state is
// unchanged. m_bManualAway separates an away the user chose from one caused by idling, and keeps
// the idle timer from ending the former. Several handlers here are also links in the sign-on
// chain, so each must post its request or the chain stops.
const QString kServer = QStringLiteral("SERVER");
constexpr int kPresenceTextMs = 10000; // sign-on and sign-off texts give way after 10 s

} // namespace

// --- Incoming --------------------------------------------------------------------------------

void CSessionWnd::OnLogin(const Packet& p)
{
    const QString email = p.m_strFrom;
    // When the list reports false there is no text and no sound.
    if (!m_contacts.SetContactOnline(email, false))
        return;
    if (const auto contact = m_contacts.FindContact(email, QString()))
        m_ui.SetStatus(SessionTexts::LoggedIn(contact->m_strNickname), true, kPresenceTextMs);
    PlaySound(SettingKey::MakeLoginSound, SettingKey::LoginSound);
}

void CSessionWnd::OnLogoff(const Packet& p)
{
    const QString email = p.m_strFrom;
    if (!m_contacts.SetContactOffline(email))
        return;
    if (const auto contact = m_contacts.FindContact(email, QString()))
        m_ui.SetStatus(SessionTexts::LoggedOut(contact->m_strNickname), true, kPresenceTextMs);
    emit m_events.contactSignedOff(email);
    PlaySound(SettingKey::MakeLogoutSound, SettingKey::LogoutSound);
}

void CSessionWnd::OnAway(const Packet& p)
{
    m_contacts.SetAway(p.m_strFrom, IncomingParams::TextParam{p}.Text());
    emit m_events.contactAwayChanged(p.m_strFrom, true);
}

void CSessionWnd::OnBack(const Packet& p)
{
    m_contacts.SetBack(p.m_strFrom);
    emit m_events.contactAwayChanged(p.m_strFrom, false);
}

void CSessionWnd::OnBlockList(const Packet& p)
{
    const IncomingParams::AddressList in{p};
    {
        // The inner scope ends the update batch before the next request is posted, so the list is
        // settled by then.
        const CContactList::UpdateBatch batch(m_contacts);
        for (int i = 0; i < in.Count(); ++i)
            m_contacts.BlockContact(in.Email(i), false);
    }
    PostCommand(kServer, QStringLiteral("REQUESTGROUPNAMES"));
}

// Last of the three text replies. It continues with REQUESTLONGPREFS, the same request OnUserInfo
// makes, so both routes join there.
void CSessionWnd::OnNickname(const Packet& p)
{
    m_strOwnNickname = IncomingParams::TextParam{p}.Text();
    m_ownProfile.m_strNickname = m_strOwnNickname; // the copy the preferences show
    PostCommand(kServer, QStringLiteral("REQUESTLONGPREFS"));
}

// Starts a chain of single texts: away message, then personal message, then nickname. Each is kept
// both as a member and in m_ownProfile, and the two must stay equal.
void CSessionWnd::OnAwayMessage(const Packet& p)
{
    m_strOwnAwayMessage = IncomingParams::TextParam{p}.Text();
    m_ownProfile.m_strAwayMessage = m_strOwnAwayMessage; // the copy the preferences show
    PostCommand(kServer, QStringLiteral("REQUESTPERSONALMESSAGE"));
}

void CSessionWnd::OnPersonalMessage(const Packet& p)
{
    m_strOwnPersonalMessage = IncomingParams::TextParam{p}.Text();
    m_ownProfile.m_strPersonalMessage = m_strOwnPersonalMessage; // the copy the preferences show
    PostCommand(kServer, QStringLiteral("REQUESTNICKNAME"));
}

// --- Own state -------------------------------------------------------------------------------

void CSessionWnd::SetOwnAway(bool on)
{
    // The idle timer calls this on every sample, so without this check AWAY or BACK would be sent
    // again each time.
    if (on == m_bAwayState)
        return;
    m_bAwayState = on;
    m_ui.SetAwayButton(on);
    ShowTrayIcon(on ? TrayIcon::Away : TrayIcon::Online);
    if (on) {
        PostCommand(kServer, QStringLiteral("AWAY"), {m_strOwnAwayMessage});
        m_ui.SelectStatusEntry(StatusEntry::Away);
    } else {
        PostCommand(kServer, QStringLiteral("BACK"));
        // Cleared only on a real return from away, which hands control back to the idle timer.
        m_bManualAway = false;
        m_ui.SelectStatusEntry(StatusEntry::Back);
    }
    emit m_events.stateChanged();
}

void CSessionWnd::SetOwnHidden(bool on)
{
    if (on == m_bHiddenState)
        return;
    m_bHiddenState = on;
    if (on) {
        PostCommand(kServer, QStringLiteral("HIDE"));
        m_ui.SelectStatusEntry(StatusEntry::Hidden);
    } else {
        ShowTrayIcon(TrayIcon::Online);
        PostCommand(kServer, QStringLiteral("UNHIDE"));
        m_ui.SelectStatusEntry(StatusEntry::Visible);
    }
    emit m_events.stateChanged();
}

void CSessionWnd::OnStatusEntryChosen(StatusEntry entry)
{
    switch (entry) {
    case StatusEntry::Away:
        // Set before the call because SetOwnAway may return early: if idling already made the user
        // away, this choice still turns it into a manual away that activity does not end.
        m_bManualAway = true;
        SetOwnAway(true);
        break;
    case StatusEntry::Back:
        SetOwnAway(false);
        break;
    case StatusEntry::Online:
        SetOwnAway(false);
        SetOwnHidden(false);
        break;
    case StatusEntry::Offline:
        // BACK is posted before LogOff disconnects, and LogOff then finds the away state already
        // cleared.
        SetOwnAway(false);
        LogOff();
        break;
    case StatusEntry::Hidden:
        SetOwnHidden(true);
        break;
    case StatusEntry::Visible:
        SetOwnHidden(false);
        break;
    }
    m_ui.FocusConferenceButton();
}

// While signed on the button toggles. From away, the flag set here is cleared again by
// SetOwnAway(false); from present, it stays set and marks the away as manual. While signed off it
// can only clear the away state.
void CSessionWnd::OnAwayButton()
{
    if (IsSignedOn()) {
        m_bManualAway = true;
        SetOwnAway(!m_bAwayState);
    } else {
        SetOwnAway(false);
    }
}

void CSessionWnd::OnIdleSampleTimer()
{
    // A manual away ends only by the user's choice or by signing off, so samples are not even
    // taken.
    if (m_bManualAway)
        return;
    const IdleSample sample = m_idleSampler.Sample();
    const QPoint moved = sample.pointer - m_ptLastPointer;
    // Updated on every sample, so movement is measured between neighbouring samples and a drift
    // within the slack each time never counts as activity.
    m_ptLastPointer = sample.pointer;
    const bool active = std::abs(moved.x()) > kPointerSlackPixels ||
                        std::abs(moved.y()) > kPointerSlackPixels || sample.keyActivity;
    const qint64 now = m_clock.NowSecs();
    if (active) {
        // OnAccept also sets this time, so the idle period starts counting at sign-on.
        m_timeLastActivity = now;
        SetOwnAway(false);
    } else if (now - m_timeLastActivity > qint64(m_prefs.Get(LongPref::IdleTimeout)) * 60) {
        SetOwnAway(true);
    }
}
