/*
 * Keeps the session's preferences, applies them to the interface and exchanges them with the
 * server. Apply() stores a value and updates the window, while Set() does the same for a local
 * change and also sends certain values. The two list handlers feed received pairs through Apply()
 * and then request the next item of the sign-on data. PostBatch() sends the first packet of a
 * batch, and OnNextPref() sends one more per answer until the queue is empty.
 */
#include "session/PreferenceSync.h"

#include "Packet.h"
#include "session/IncomingParams.h"
#include "session/SessionContext.h"

namespace {

const QString kServer = QStringLiteral("SERVER");

} // namespace

CPreferenceSync::CPreferenceSync(CSessionContext& context) : m_context(context), m_ui(context.Ui())
{
}

std::unique_ptr<Packet> CPreferenceSync::MakePrefPacket(LongPref pref, qint32 value)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(kServer, QStringLiteral("NEWLONGPREFS"));
    packet->AddStringParam(CSessionPrefs::Name(pref));
    packet->AddLongParam(value);
    return packet;
}

std::unique_ptr<Packet> CPreferenceSync::MakePrefPacket(StringPref pref, const QString& value)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(kServer, QStringLiteral("NEWSTRINGPREFS"));
    packet->AddStringParam(CSessionPrefs::Name(pref));
    packet->AddStringParam(value);
    return packet;
}

// Writes to the window directly instead of going through Apply(), whose PopupMessages case would
// post the value while signed on.
void CPreferenceSync::ResetToAcceptValues()
{
    m_prefs.ResetToAcceptValues();
    m_ui.SetContactListFont(m_prefs.Get(StringPref::MainWndFont),
                            m_prefs.Get(LongPref::MainWndFontSize));
    m_ui.CheckPopupMessages(m_prefs.Get(LongPref::PopupMessages) != 0);
}

// PopupMessages is handed to SetPopupMessages(), which also posts it while signed on, even when
// the value came from OnLongPrefs().
void CPreferenceSync::Apply(LongPref pref, qint32 value)
{
    switch (pref) {
    case LongPref::PopupMessages:
        SetPopupMessages(value);
        return;
    case LongPref::MainWndFontSize:
        m_prefs.Set(pref, value);
        // The window takes family and size together, so the half that did not change is read from
        // the stored values; the string overload does the reverse.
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

void CPreferenceSync::Apply(StringPref pref, const QString& value)
{
    m_prefs.Set(pref, value);
    if (pref == StringPref::MainWndFont)
        m_ui.SetContactListFont(value, m_prefs.Get(LongPref::MainWndFontSize));
}

void CPreferenceSync::SetPopupMessages(qint32 value)
{
    m_prefs.Set(LongPref::PopupMessages, value);
    if (m_context.IsSignedOn())
        m_context.PostPacket(*MakePrefPacket(LongPref::PopupMessages, value), 0);
    m_ui.CheckPopupMessages(value != 0);
}

void CPreferenceSync::Set(LongPref pref, qint32 value)
{
    // PopupMessages has already been sent from within Apply(), so it has no case below; adding one
    // would send it twice.
    Apply(pref, value);
    switch (pref) {
    case LongPref::AlwaysAcceptChat:
    case LongPref::AskToSaveConf:
    case LongPref::AskBeforeExit:
        if (m_context.IsSignedOn())
            m_context.PostPacket(*MakePrefPacket(pref, value), 0);
        break;
    case LongPref::ShowInWhoOnline:
    case LongPref::ShowIp:
        if (m_context.IsSignedOn()) {
            Packet packet;
            // These two travel as commands of their own with just the value. CEditAcks does not
            // list them as acknowledged edits, so no NEXTPREF is expected for them.
            packet.AddHeader(kServer, pref == LongPref::ShowIp
                                          ? QStringLiteral("SHOWIP")
                                          : QStringLiteral("SHOWINWHOSONLINE"));
            packet.AddLongParam(value);
            m_context.PostPacket(packet, 0);
        }
        break;
    default:
        break;
    }
}

void CPreferenceSync::Set(StringPref pref, const QString& value)
{
    Apply(pref, value);
}

void CPreferenceSync::OnLongPrefs(const Packet& p)
{
    const IncomingParams::PrefPairs in(p);
    for (int i = 0; i < in.Count(); ++i) {
        // A name that FindLong() does not know is skipped and the rest of the list still applies.
        if (const auto pref = CSessionPrefs::FindLong(in.Name(i)))
            Apply(*pref, in.LongValue(i));
    }
    // Requested even when the list was empty, since the next step of the sign-on sequence starts
    // only from here.
    m_context.PostCommand(kServer, QStringLiteral("REQUESTSTRINGPREFS"));
}

void CPreferenceSync::OnStringPrefs(const Packet& p)
{
    const IncomingParams::PrefPairs in(p);
    for (int i = 0; i < in.Count(); ++i) {
        if (const auto pref = CSessionPrefs::FindString(in.Name(i)))
            Apply(*pref, in.StringValue(i));
    }
    m_context.PostCommand(kServer, QStringLiteral("REQUESTBLOCKLIST"));
}

bool CPreferenceSync::PostBatch(std::vector<std::unique_ptr<Packet>> packets)
{
    m_listBatch.clear();
    // Answers still due for the old batch now count as Alone, so they cannot release packets of
    // the new one early.
    m_context.EditAcks().BatchDiscarded();
    if (packets.empty())
        return true;
    // Set before the first packet goes out, because OnNextPref() ignores answers while it is
    // false.
    m_bBatchActive = true;
    for (auto& packet : packets)
        m_listBatch.push_back(std::move(packet));
    const std::unique_ptr<Packet> first = std::move(m_listBatch.front());
    m_listBatch.pop_front();
    // Only the first packet is sent here. With three packets, the first two answers send the
    // second and third, and the third answer finds the queue empty and closes the dialog.
    m_context.PostBatchPacket(*first);
    return m_ui.RunWaitDialog();
}

void CPreferenceSync::OnNextPref(const Packet&)
{
    // The answer to an edit sent on its own paces nothing. One that nothing is known to wait
    // for (its edit went out before the connection was restored) paces the batch as before.
    if (m_context.EditAcks().Acknowledged() == CEditAcks::Answer::Alone || !m_bBatchActive)
        return;
    if (!m_listBatch.empty()) {
        const std::unique_ptr<Packet> next = std::move(m_listBatch.front());
        m_listBatch.pop_front();
        m_context.PostBatchPacket(*next);
        return;
    }
    // The last packet has been answered, so the wait ends and the online contacts are requested
    // afresh.
    m_ui.CloseWaitDialog();
    m_bBatchActive = false;
    m_context.SendRequestLoggedOn();
}
