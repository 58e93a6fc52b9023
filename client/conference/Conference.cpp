/*
 * Turns server commands and user actions on one conference into changes of the people list, lines
 * in the view and outgoing packets. Sending, inviting, punting and banning only post a packet; the
 * window changes when the server's command comes back. Open applies the preferences and then
 * subscribes, so the view must be set before it to receive the toggles. End makes the conference
 * dead for good, after which typing notices, Send and Invite do nothing, though the object lives
 * until its owner destroys it. Detach takes the host away, so calls to it are guarded.
 */
#include "conference/Conference.h"

#include "conference/ConferenceProtocol.h"
#include "conference/ConferenceTexts.h"
#include "core/SettingsStore.h"

namespace {

// Draws nothing: a conference without a window (tests, or between window and conference).
class NoView final : public IConferenceView
{
public:
    void ShowMessageLine(const QString&, const QTime&, ChatColour, const QString&) override {}
    void ShowSystemLine(const QString&, ChatColour) override {}
    void ApplyToggle(ConferenceToggle, bool) override {}
    void FlashUnlessActive() override {}
    void BringToForeground() override {}
    void EndConference() override {}
};

// Holds no state, so conferences can share it. With it in place m_pView is not null and calls on
// the view need no check.
NoView g_noView;

constexpr ConferenceToggle kServerToggles[] = {
    ConferenceToggle::Timestamp, ConferenceToggle::OnTop, ConferenceToggle::Flash,
    ConferenceToggle::Foreground, ConferenceToggle::CtrlEnter};

} // namespace

// Timestamp gets its value by leaving the switch, and PlaySound would get the same one. Callers
// must branch on PlaySound first, as Flip does, or the sound switch would overwrite the timestamp
// preference.
LongPref PrefOf(ConferenceToggle toggle)
{
    switch (toggle) {
    case ConferenceToggle::OnTop:
        return LongPref::ChatOnTop;
    case ConferenceToggle::Flash:
        return LongPref::ChatFlash;
    case ConferenceToggle::Foreground:
        return LongPref::ChatForeground;
    case ConferenceToggle::CtrlEnter:
        return LongPref::ChatCtrlEnter;
    case ConferenceToggle::Timestamp:
    case ConferenceToggle::PlaySound: // a local setting; never asked
        break;
    }
    return LongPref::ChatTimestamp;
}

CConference::CConference(IConferenceHost& host, ConferenceIdentity identity)
    : m_pHost(&host), m_pView(&g_noView), m_identity(std::move(identity))
{
}

CConference::~CConference()
{
    if (m_pHost)
        m_pHost->ConferenceDestroyed(*this);
}

void CConference::SetView(IConferenceView* view)
{
    m_pView = view ? view : &g_noView;
}

void CConference::Post(const Packet& packet)
{
    if (m_pHost)
        m_pHost->PostPacket(packet);
}

bool CConference::IsOwnAddress(const QString& email) const
{
    // The server lower-cases addresses; the user may have typed theirs otherwise.
    return m_pHost && email.compare(m_pHost->OwnEmail(), Qt::CaseInsensitive) == 0;
}

void CConference::Open()
{
    if (!m_pHost)
        return;
    // The toggles reach the view before the subscription goes out, so the first lines from the
    // server are drawn with the stored timestamp setting.
    for (ConferenceToggle t : kServerToggles) {
        m_toggles[std::size_t(t)] = m_pHost->GetPref(PrefOf(t)) != 0;
        m_pView->ApplyToggle(t, Toggle(t));
    }
    Post(*ConferencePackets::Subscribe(Name(), m_pHost->OwnNickname(), Password(), IsPublic()));
    const CSettingsStore& settings = m_pHost->Settings();
    const bool play = settings.Get(SettingKey::MakeConfMsgSound) != 0;
    m_toggles[std::size_t(ConferenceToggle::PlaySound)] = play;
    m_pView->ApplyToggle(ConferenceToggle::PlaySound, play);
    settings.Set(SettingKey::MakeConfMsgSound, play ? 1 : 0);
}

// --- Commands of the conference ------------------------------------------------------------------

void CConference::ShowLine(const QString& text, ChatColour colour)
{
    m_pView->ShowSystemLine(text, colour);
}

MemberIcon CConference::RestingIcon(const QString& email) const
{
    // Compared exactly, unlike IsOwnAddress: both addresses come from the server, which
    // lower-cases them.
    return email == m_strAdmin ? MemberIcon::Administrator : MemberIcon::Member;
}

void CConference::OnMessage(const QString& from, const QString& text)
{
    const QString nickname = m_people.NicknameOf(from);
    // Lines only from people the window lists.
    if (nickname.isEmpty() || !m_pHost)
        return;
    m_pView->ShowMessageLine(nickname, m_pHost->Now(), m_people.ColourOf(from), text.trimmed());
    // A line also ends the sender's typing icon, since Send posts no CancelIncoming with it.
    m_people.SetIcon(from, RestingIcon(from));
    if (Toggle(ConferenceToggle::Flash))
        m_pView->FlashUnlessActive();
    if (Toggle(ConferenceToggle::Foreground))
        m_pView->BringToForeground();
    m_pHost->PlayMessageSound();
}

void CConference::OnTyping(const QString& from, bool bTyping)
{
    const bool admin = from == m_strAdmin;
    if (bTyping)
        m_people.SetIcon(from, admin ? MemberIcon::AdministratorTyping : MemberIcon::Typing);
    else
        m_people.SetIcon(from, RestingIcon(from));
}

// Three cases: a new person is added and announced in the colour chosen here, an invited one
// becomes a member and keeps the row's colour, and one already listed as joined changes nothing,
// so a repeated announcement draws no second line. The colour is picked before Add because it
// depends on the row count without the newcomer: the first person gets the colour for 0.
void CConference::OnJoined(const QString& email, const QString& nickname)
{
    const ChatColour colour = ConferenceColours::ForNewRow(m_people.Count(), IsOwnAddress(email));
    if (m_people.Add(email, nickname, colour)) {
        ShowLine(ConferenceText::Joined(nickname, email), colour);
    } else if (m_people.IsInviting(email)) {
        m_people.SetInviting(email, false);
        m_people.SetIcon(email, MemberIcon::Member);
        ShowLine(ConferenceText::Joined(nickname, email), m_people.ColourOf(email));
    }
}

void CConference::OnExit(const QString& from)
{
    // Nickname and colour are read before Remove, which takes them away with the row.
    const QString nickname = m_people.NicknameOf(from);
    const ChatColour colour = m_people.ColourOf(from);
    if (m_people.Remove(from))
        ShowLine(ConferenceText::Left(nickname, from), colour);
}

// The first ending wins: after an error, a lost connection adds no second line. The reason is
// drawn before EndConference disables the window, and the host hears last, when the conference is
// already dead.
void CConference::End(const QString& text)
{
    if (m_bDead)
        return;
    ShowLine(text, ChatColour::GrayText());
    m_bDead = true;
    m_pView->EndConference();
    if (m_pHost)
        m_pHost->ConferenceEnded(*this);
}

void CConference::OnError(const QString& text)
{
    End(text);
}

void CConference::OnConnectionLost()
{
    End(ConferenceText::ConnectionLost());
}

void CConference::OnAdmin(const QString& email)
{
    // The old administrator is reset first, so when the same address is named again the second
    // SetIcon still leaves it marked as administrator.
    m_people.SetIcon(m_strAdmin, MemberIcon::Member);
    m_strAdmin = email;
    m_people.SetIcon(email, MemberIcon::Administrator);
}

void CConference::OnInvited(const QString& email, const QString& nickname)
{
    // An invited person takes a palette colour, the user too.
    const ChatColour colour = ConferenceColours::Palette(m_people.Count());
    m_people.Add(email, nickname, colour);
    if (!m_people.Contains(email))
        return; // the list is full
    m_people.SetInviting(email, true);
    m_people.SetIcon(email, MemberIcon::Invited);
    ShowLine(ConferenceText::Inviting(nickname, email), colour);
}

void CConference::OnInviteCancelled(const QString& email, const QString& nickname)
{
    // Someone who joined in the meantime is no longer inviting and must stay in the list.
    if (!m_people.IsInviting(email))
        return;
    const ChatColour colour = m_people.ColourOf(email);
    if (m_people.Remove(email))
        ShowLine(ConferenceText::NotJoining(nickname, email), colour);
}

// Shows the refusal but leaves the row; OnInviteCancelled removes it, on the second packet a
// declining client posts.
void CConference::OnInviteDenied(const QString& email, const QString& text)
{
    ShowLine(text, m_people.ColourOf(email));
}

void CConference::OnAwayChanged(const QString& email, bool bAway)
{
    if (!m_people.Contains(email))
        return;
    const QString nickname = m_people.NicknameOf(email);
    ShowLine(bAway ? ConferenceText::IsAway(nickname, email)
                   : ConferenceText::IsBack(nickname, email),
             m_people.ColourOf(email));
}

// --- The user's actions ------------------------------------------------------------------------

void CConference::InputChanged(const QString& text)
{
    if (m_bDead)
        return;
    // Posts a notice at the change between empty and filled, not per key: typing "h" posts
    // Incoming, going on to "he" nothing, and clearing the box CancelIncoming. White space counts
    // as empty.
    const bool empty = text.trimmed().isEmpty();
    if (!m_bIdle && empty) {
        Post(*ConferencePackets::CancelIncoming(Name()));
        m_bIdle = true;
    } else if (m_bIdle && !empty) {
        Post(*ConferencePackets::Incoming(Name()));
        m_bIdle = false;
    }
}

bool CConference::Send(const ChatRuns& input)
{
    if (m_bDead)
        return false;
    const QString markup = ChatMarkup::Write(input);
    if (markup.isEmpty())
        return false;
    // The line shows when the server relays it back, like everyone else's.
    Post(*ConferencePackets::Message(Name(), markup));
    // Receivers reset the typing icon in OnMessage. Being idle again, clearing the input box after
    // sending posts nothing, and the next character typed posts Incoming anew.
    m_bIdle = true;
    return true;
}

void CConference::Flip(ConferenceToggle toggle)
{
    const bool on = !Toggle(toggle);
    m_toggles[std::size_t(toggle)] = on;
    if (toggle == ConferenceToggle::PlaySound) {
        if (m_pHost)
            m_pHost->Settings().Set(SettingKey::MakeConfMsgSound, on ? 1 : 0);
    } else if (m_pHost) {
        m_pHost->StorePref(PrefOf(toggle), on ? 1 : 0);
    }
    m_pView->ApplyToggle(toggle, on);
}

bool CConference::IsAdministrator() const
{
    // Without the first test an empty own address would match the still unset administrator and
    // grant the rights.
    return !m_strAdmin.isEmpty() && IsOwnAddress(m_strAdmin);
}

void CConference::Punt(const QString& email)
{
    if (!email.isEmpty() && IsAdministrator() && !m_bDead)
        Post(*ConferencePackets::Punt(Name(), email));
}

void CConference::Ban(const QString& email)
{
    if (!email.isEmpty() && IsAdministrator() && !m_bDead)
        Post(*ConferencePackets::Ban(Name(), email));
}

// The first packet is addressed to the invited person, the second to the conference, where
// OnInviteCancelled takes the row out of the list.
void CConference::CancelInvite(const QString& email, const QString& nickname)
{
    if (email.isEmpty() || m_bDead)
        return;
    Post(*ConferencePackets::CancelInvite(email, Name()));
    Post(*ConferencePackets::WaitForCancel(Name(), email, nickname));
}

bool CConference::Invite(const QString& email, const QString& nickname)
{
    if (m_bDead || email.isEmpty() || IsOwnAddress(email) || m_people.Contains(email))
        return false;
    SendInvitation(email, nickname, true);
    return true;
}

// WaitFor goes first, so the conference hears of the person before the invitation can be answered.
// Callers must leave out the user's own address.
void CConference::SendInvitation(const QString& email, const QString& nickname,
                                 bool bWithPassword)
{
    if (!m_pHost)
        return;
    Post(*ConferencePackets::WaitFor(Name(), email, nickname));
    Post(*ConferencePackets::Invite(email, Name(), m_pHost->OwnNickname(), Description(),
                                    Password(), bWithPassword));
}

void CConference::PrivateConferenceWith(const QString& email, const QString& nickname)
{
    if (m_pHost)
        m_pHost->StartPrivateConference({{email, nickname}});
}

void CConference::OpenCenter()
{
    if (m_pHost)
        m_pHost->OpenCenter();
}

bool CConference::AskToSave() const
{
    return m_pHost && m_pHost->GetPref(LongPref::AskToSaveConf) != 0;
}
