// Server-stored preferences: the lists at sign-on, the values that travel alone, and batches of
// edits paced by the server's NEXTPREF.

#include "session/SessionWnd.h"

#include "Packet.h"
#include "session/IncomingParams.h"

namespace {

// Applies preferences that arrive from the server or are changed locally, and sends local edits
// back. ApplyPref stores a value and updates the screen, and SetPref adds the message for values
// that travel alone. The two list handlers feed ApplyPref and each request the next step of the
// sign-on chain. PostBatch sends one packet and leaves the rest in m_listBatch, from which
// OnNextPref releases one for each NEXTPREF that paces the batch.
const QString kServer = QStringLiteral("SERVER");

} // namespace

void CSessionWnd::ApplyPref(LongPref pref, qint32 value)
{
    switch (pref) {
    case LongPref::PopupMessages:
        // The popup value has its own path because SignOn also sets it directly, and storing,
        // sending and ticking the menu must stay together.
        SetPopupMessages(value);
        return;
    case LongPref::MainWndFontSize:
        m_prefs.Set(pref, value);
        m_ui.SetContactListFont(m_prefs.Get(StringPref::MainWndFont), value);
        return;
    case LongPref::AlwaysOnTop:
        m_prefs.Set(pref, value);
        m_ui.SetAlwaysOnTop(value == 1);
        return;
    default:
        m_prefs.Set(pref, value);
        return;
    }
}

void CSessionWnd::ApplyPref(StringPref pref, const QString& value)
{
    m_prefs.Set(pref, value);
    // Font name and size are separate preferences, so a change to either is combined with the
    // stored value of the other.
    if (pref == StringPref::MainWndFont)
        m_ui.SetContactListFont(value, m_prefs.Get(LongPref::MainWndFontSize));
}

void CSessionWnd::SetPopupMessages(qint32 value)
{
    m_prefs.Set(LongPref::PopupMessages, value);
    // SignOn calls this just after LogOff, when the session is signed off, so its reset to 1 stays
    // local.
    if (IsSignedOn())
        PostPacket(*MakePrefPacket(LongPref::PopupMessages, value), 0);
    m_ui.CheckPopupMessages(value != 0);
}

void CSessionWnd::SetPref(LongPref pref, qint32 value)
{
    // PopupMessages is already sent inside ApplyPref, which is why the switch below does not list
    // it.
    ApplyPref(pref, value);
    switch (pref) {
    case LongPref::AlwaysAcceptChat:
    case LongPref::AskToSaveConf:
    case LongPref::AskBeforeExit:
        if (IsSignedOn())
            PostPacket(*MakePrefPacket(pref, value), 0);
        break;
    case LongPref::ShowInWhoOnline:
    case LongPref::ShowIp:
        if (IsSignedOn()) {
            Packet packet;
            packet.AddHeader(kServer, pref == LongPref::ShowIp
                                          ? QStringLiteral("SHOWIP")
                                          : QStringLiteral("SHOWINWHOSONLINE"));
            packet.AddLongParam(value);
            PostPacket(packet, 0);
        }
        break;
    default:
        break;
    }
}

void CSessionWnd::SetPref(StringPref pref, const QString& value)
{
    ApplyPref(pref, value);
}

void CSessionWnd::OnLongPrefs(const Packet& p)
{
    const IncomingParams::PrefPairs in(p);
    for (int i = 0; i < in.Count(); ++i) {
        // Names that FindLong does not know are skipped, and the rest of the list still applies.
        if (const auto pref = CSessionPrefs::FindLong(in.Name(i)))
            ApplyPref(*pref, in.LongValue(i));
    }
    PostCommand(kServer, QStringLiteral("REQUESTSTRINGPREFS"));
}

void CSessionWnd::OnStringPrefs(const Packet& p)
{
    const IncomingParams::PrefPairs in(p);
    for (int i = 0; i < in.Count(); ++i) {
        if (const auto pref = CSessionPrefs::FindString(in.Name(i)))
            ApplyPref(*pref, in.StringValue(i));
    }
    PostCommand(kServer, QStringLiteral("REQUESTBLOCKLIST"));
}

// An unfinished earlier batch is dropped first, and an empty one succeeds without a dialog. With
// three packets, the first goes now, two NEXTPREFs release the others, and the third closes the
// dialog.
bool CSessionWnd::PostBatch(std::vector<std::unique_ptr<Packet>> packets)
{
    m_listBatch.clear();
    m_editAcks.BatchDiscarded();
    if (packets.empty())
        return true;
    // Set before anything is sent, since OnNextPref ignores answers while no batch is active.
    m_bBatchActive = true;
    for (auto& packet : packets)
        m_listBatch.push_back(std::move(packet));
    const std::unique_ptr<Packet> first = std::move(m_listBatch.front());
    m_listBatch.pop_front();
    PostBatchPacket(*first);
    return m_ui.RunWaitDialog();
}

void CSessionWnd::OnNextPref(const Packet&)
{
    // The answer to an edit sent on its own paces nothing. One that nothing is known to wait
    // for (its edit went out before the connection was restored) paces the batch as before.
    if (m_editAcks.Acknowledged() == CEditAcks::Answer::Alone || !m_bBatchActive)
        return;
    if (!m_listBatch.empty()) {
        const std::unique_ptr<Packet> next = std::move(m_listBatch.front());
        m_listBatch.pop_front();
        PostBatchPacket(*next);
        return;
    }
    // Reached when the last packet has been answered, not when it was sent.
    m_ui.CloseWaitDialog();
    m_bBatchActive = false;
    SendRequestLoggedOn();
}
