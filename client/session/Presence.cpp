/*
 * Tracks who is online or away, and the user's own texts and away and hidden state. Packet
 * handlers update the contact list, then report through status text, signals and sounds. The
 * handlers for the user's own texts also drive part of sign-on: away message, personal message,
 * nickname and then preferences, each requesting the next. Own state changes all pass through
 * SetOwnAway() and SetOwnHidden(), whether they come from the status box, the Away button or the
 * idle timer.
 */
#include "session/Presence.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/EventSound.h"
#include "core/IdleSampler.h"
#include "core/SessionClock.h"
#include "session/IncomingParams.h"
#include "session/PreferenceSync.h"
#include "session/SessionContext.h"
#include "session/SessionTexts.h"

#include <cstdlib>

namespace {

const QString kServer = QStringLiteral("SERVER");
constexpr int kPresenceTextMs = 10000; // sign-on and sign-off texts give way after 10 s

} // namespace

CPresence::CPresence(CSessionContext& context, const CPreferenceSync& prefs)
    : m_context(context), m_prefs(prefs), m_ui(context.Ui()), m_contacts(context.Contacts())
{
}

void CPresence::PlaySound(const IntSetting& switchKey, const TextSetting& soundKey)
{
    PlayEventSound(m_context.Sounds(), switchKey, soundKey, m_context.Settings());
}

// --- Incoming --------------------------------------------------------------------------------

void CPresence::OnLogin(const Packet& p)
{
    const QString email = p.m_strFrom;
    // When the contact list returns false, the packet causes no text, signal or sound.
    if (!m_contacts.SetContactOnline(email, false))
        return;
    // The nickname is needed only for the status text; the signal and the sound follow even if the
    // lookup finds no contact.
    if (const auto contact = m_contacts.FindContact(email, QString()))
        m_ui.SetStatus(SessionTexts::LoggedIn(contact->m_strNickname), true, kPresenceTextMs);
    emit m_context.Events().contactSignedOn(email);
    PlaySound(SettingKey::MakeLoginSound, SettingKey::LoginSound);
}

void CPresence::OnLogoff(const Packet& p)
{
    const QString email = p.m_strFrom;
    if (!m_contacts.SetContactOffline(email))
        return;
    if (const auto contact = m_contacts.FindContact(email, QString()))
        m_ui.SetStatus(SessionTexts::LoggedOut(contact->m_strNickname), true, kPresenceTextMs);
    emit m_context.Events().contactSignedOff(email);
    PlaySound(SettingKey::MakeLogoutSound, SettingKey::LogoutSound);
}

void CPresence::OnAway(const Packet& p)
{
    m_contacts.SetAway(p.m_strFrom, IncomingParams::TextParam{p}.ShortText());
    emit m_context.Events().contactAwayChanged(p.m_strFrom, true);
}

void CPresence::OnBack(const Packet& p)
{
    m_contacts.SetBack(p.m_strFrom);
    emit m_context.Events().contactAwayChanged(p.m_strFrom, false);
}

void CPresence::OnBlockList(const Packet& p)
{
    const IncomingParams::AddressList in{p};
    {
        // The batch object lives only in this block, so it has ended before the group names are
        // requested.
        const CContactList::UpdateBatch batch(m_contacts);
        for (int i = 0; i < in.Count(); ++i)
            m_contacts.BlockContact(in.Email(i), false);
    }
    m_context.PostCommand(kServer, QStringLiteral("REQUESTGROUPNAMES"));
}

void CPresence::OnNickname(const Packet& p)
{
    m_strOwnNickname = IncomingParams::TextParam{p}.Name();
    m_ownProfile.m_strNickname = m_strOwnNickname; // the copy the preferences show
    m_context.PostCommand(kServer, QStringLiteral("REQUESTLONGPREFS"));
}

void CPresence::OnAwayMessage(const Packet& p)
{
    m_strOwnAwayMessage = IncomingParams::TextParam{p}.ShortText();
    m_ownProfile.m_strAwayMessage = m_strOwnAwayMessage; // the copy the preferences show
    m_context.PostCommand(kServer, QStringLiteral("REQUESTPERSONALMESSAGE"));
}

void CPresence::OnPersonalMessage(const Packet& p)
{
    m_strOwnPersonalMessage = IncomingParams::TextParam{p}.ShortText();
    m_ownProfile.m_strPersonalMessage = m_strOwnPersonalMessage; // the copy the preferences show
    m_context.PostCommand(kServer, QStringLiteral("REQUESTNICKNAME"));
}

void CPresence::OnInfo(const Packet& p)
{
    // Stored before the dialog closes, so that whoever waited on it finds the new profile in
    // LastInfo().
    m_lastInfo = CUserProfile::FromInfo(p);
    m_ui.CloseWaitDialog();
}

// Keeps the separate text members equal to the profile's copies, as the single-text handlers do.
// Nothing is sent to the server.
void CPresence::TakeOwnProfile(const CUserProfile& profile)
{
    m_ownProfile = profile;
    m_strOwnNickname = m_ownProfile.m_strNickname;
    m_strOwnAwayMessage = m_ownProfile.m_strAwayMessage;
    m_strOwnPersonalMessage = m_ownProfile.m_strPersonalMessage;
}

// --- Own state -------------------------------------------------------------------------------

void CPresence::SetOwnAway(bool on)
{
    // Callers may repeat the current state freely: the idle timer calls this on every active
    // sample, and without this check each would send another BACK.
    if (on == m_bAwayState)
        return;
    m_bAwayState = on;
    m_ui.SetAwayButton(on);
    m_context.ShowTrayIcon(on ? TrayIcon::Away : TrayIcon::Online);
    if (on) {
        // Sends the away text as it is now; a text that changes later is not sent from here.
        m_context.PostCommand(kServer, QStringLiteral("AWAY"), {m_strOwnAwayMessage});
        m_ui.SelectStatusEntry(StatusEntry::Away);
    } else {
        m_context.PostCommand(kServer, QStringLiteral("BACK"));
        // Coming back hands control to the idle timer again, which does nothing while this flag is
        // set.
        m_bManualAway = false;
        m_ui.SelectStatusEntry(StatusEntry::Back);
    }
    emit m_context.Events().stateChanged();
}

void CPresence::SetOwnHidden(bool on)
{
    if (on == m_bHiddenState)
        return;
    m_bHiddenState = on;
    if (on) {
        m_context.PostCommand(kServer, QStringLiteral("HIDE"));
        m_ui.SelectStatusEntry(StatusEntry::Hidden);
    } else {
        m_context.ShowTrayIcon(TrayIcon::Online);
        m_context.PostCommand(kServer, QStringLiteral("UNHIDE"));
        m_ui.SelectStatusEntry(StatusEntry::Visible);
    }
    emit m_context.Events().stateChanged();
}

void CPresence::ChooseStatus(StatusEntry entry)
{
    switch (entry) {
    case StatusEntry::Away:
        // Set outside SetOwnAway(), which returns early if the user is already away. Choosing Away
        // during an automatic away thus makes it manual, and moving the pointer no longer ends it.
        m_bManualAway = true;
        SetOwnAway(true);
        break;
    case StatusEntry::Back:
    case StatusEntry::Offline:
        SetOwnAway(false);
        break;
    case StatusEntry::Online:
        // Online undoes both states, each call doing nothing if its state is not set.
        SetOwnAway(false);
        SetOwnHidden(false);
        break;
    case StatusEntry::Hidden:
        SetOwnHidden(true);
        break;
    case StatusEntry::Visible:
        SetOwnHidden(false);
        break;
    }
}

void CPresence::OnAwayButton()
{
    if (m_context.IsSignedOn()) {
        // Set for both directions: going away keeps it, while coming back clears it inside
        // SetOwnAway().
        m_bManualAway = true;
        SetOwnAway(!m_bAwayState);
    } else {
        SetOwnAway(false);
    }
}

void CPresence::NoteActivity()
{
    // Without a fresh start time, the first sample without activity would measure from an old
    // value and could set the user away at once.
    m_timeLastActivity = m_context.Clock().NowSecs();
}

void CPresence::OnIdleSampleTimer()
{
    if (m_bManualAway)
        return;
    const IdleSample sample = m_context.IdleSampler().Sample();
    // Movement is measured from the previous sample, not from where the pointer first came to
    // rest.
    const QPoint moved = sample.pointer - m_ptLastPointer;
    m_ptLastPointer = sample.pointer;
    // Each axis is tested alone and the limit itself is still idle: a move of (5, 5) is no
    // activity, (6, 0) is.
    const bool active = std::abs(moved.x()) > kPointerSlackPixels ||
                        std::abs(moved.y()) > kPointerSlackPixels || sample.keyActivity;
    const qint64 now = m_context.Clock().NowSecs();
    if (active) {
        m_timeLastActivity = now;
        SetOwnAway(false);
    } else if (now - m_timeLastActivity > qint64(m_prefs.Get(LongPref::IdleTimeout)) * 60) {
        // The timeout is in minutes and must be exceeded: with a value of 10, 600 idle seconds are
        // not enough and 601 are. Later idle samples repeat the call without effect.
        SetOwnAway(true);
    }
}
