/*
 * Connects the session with the open conferences, the conference center and the waiting
 * invitations. Packets arrive through the handlers set in the constructor; those for one
 * conference go through Target to the object registered under their name, the others to the center
 * or the invitation code. The user interface owns these objects once they are handed over, so the
 * raw pointers here must be dropped when an object reports its end. m_conferences holds the
 * conferences that still take commands, m_listLive also the ended ones whose object still exists.
 */
#include "conference/ConferenceController.h"

#include "Packet.h"
#include "conference/ConferenceLog.h"
#include "conference/ConferenceProtocol.h"
#include "conference/ConferenceTexts.h"
#include "session/SessionWnd.h"
#include "core/EventSound.h"
#include "core/PeerLimits.h"
#include "core/MessageId.h"

CConferenceController::CConferenceController(Services services, QObject* parent)
    : QObject(parent), m_session(services.session), m_ui(services.ui), m_sounds(services.sounds),
      m_settings(services.settings), m_fnNow(std::move(services.now))
{
    InstallHandlers();
    CSessionEvents& events = m_session.Events();
    connect(&events, &CSessionEvents::connectionLost, this,
            &CConferenceController::OnConnectionLost);
    connect(&events, &CSessionEvents::sessionEnded, this, &CConferenceController::OnSessionEnded);
    connect(&events, &CSessionEvents::contactAwayChanged, this,
            &CConferenceController::OnContactAwayChanged);
}

CConferenceController::~CConferenceController()
{
    // Windows that outlive the controller send and ask nothing more.
    for (CConference* conference : std::as_const(m_listLive))
        conference->Detach();
    for (CConferenceInvitation* invitation : std::as_const(m_pendingInvitations))
        invitation->Detach();
    if (m_pCenter)
        m_pCenter->Detach();
}

void CConferenceController::InstallHandlers()
{
    const auto bind = [this](void (CConferenceController::*handler)(const Packet&)) {
        return [this, handler](const Packet& packet) { (this->*handler)(packet); };
    };
    using C = CConferenceController;
    m_session.SetCommandHandler(Command::ChatMessage, bind(&C::OnMessage));
    m_session.SetCommandHandler(Command::ChatIncoming, bind(&C::OnIncoming));
    m_session.SetCommandHandler(Command::ChatCancelIncoming, bind(&C::OnCancelIncoming));
    m_session.SetCommandHandler(Command::ChatAnnounce, bind(&C::OnAnnounce));
    m_session.SetCommandHandler(Command::ChatExit, bind(&C::OnExit));
    m_session.SetCommandHandler(Command::ChatError, bind(&C::OnError));
    m_session.SetCommandHandler(Command::ChatAdmin, bind(&C::OnAdmin));
    m_session.SetCommandHandler(Command::ChatWaitFor, bind(&C::OnWaitFor));
    m_session.SetCommandHandler(Command::ChatWaitForCancel, bind(&C::OnWaitForCancel));
    m_session.SetCommandHandler(Command::ChatDenyInvite, bind(&C::OnDenyInvite));
    m_session.SetCommandHandler(Command::ChatInvite, bind(&C::OnInvite));
    m_session.SetCommandHandler(Command::ChatCancelInvite, bind(&C::OnCancelInvite));
    m_session.SetCommandHandler(Command::PublicChats, bind(&C::OnPublicChats));
    m_session.SetCommandHandler(Command::ChatUsers, bind(&C::OnChatUsers));
    m_session.SetCommandHandler(Command::NewPublicChat, bind(&C::OnNewPublicChat));
    m_session.SetCommandHandler(Command::RemovePublicChat, bind(&C::OnRemovePublicChat));
}

// --- What conferences reach -----------------------------------------------------------------------

void CConferenceController::PostPacket(const Packet& packet)
{
    m_session.PostPacket(packet, 1);
}

QString CConferenceController::OwnEmail() const
{
    return m_session.UserEmail();
}

QString CConferenceController::OwnNickname() const
{
    return m_session.OwnNickname();
}

qint32 CConferenceController::GetPref(LongPref pref) const
{
    return m_session.GetPref(pref);
}

void CConferenceController::StorePref(LongPref pref, qint32 value)
{
    m_session.SetPref(pref, value);
    PostPacket(*CSessionWnd::MakePrefPacket(pref, value));
}

QTime CConferenceController::Now() const
{
    return m_fnNow().time();
}

void CConferenceController::PlayMessageSound()
{
    PlayEventSound(m_sounds, SoundEvent::ConferenceMessage, m_settings);
}

// The conference stays in m_listLive: the object still exists, and the controller's destructor
// must reach it with Detach.
void CConferenceController::ConferenceEnded(CConference& conference)
{
    UnregisterConference(&conference);
}

// Runs inside the conference's destructor, whose body ends before the members are destroyed, so
// Name() still works. A conference that ended earlier comes here too and is unregistered a second
// time.
void CConferenceController::ConferenceDestroyed(CConference& conference)
{
    UnregisterConference(&conference);
    m_listLive.removeOne(&conference);
    // Signed off, the server has let the user leave already; the command would only wait in
    // the send queue for the next sign-on.
    if (m_session.IsSignedOn() || m_session.IsReconnecting())
        PostPacket(*ConferencePackets::Unsubscribe(conference.Name()));
}

void CConferenceController::StartPrivateConference(const ConferencePersons& invitees)
{
    StartPrivateConference(invitees, ConferenceText::PrivateConference(),
                           InviteForm::WithPassword);
}

// --- Opening conferences ----------------------------------------------------------------------------

CConference& CConferenceController::OpenWindow(ConferenceIdentity identity)
{
    auto conference = std::make_unique<CConference>(static_cast<IConferenceHost&>(*this),
                                                   std::move(identity));
    CConference& opened = *conference;
    // Registered before the window opens, so commands that answer its subscription find a target.
    // The window takes ownership; the returned reference is good only while the conference lives.
    m_listLive.append(&opened);
    RegisterConference(&opened);
    m_ui.OpenConferenceWindow(std::move(conference));
    return opened;
}

QString CConferenceController::StartPrivateConference(const ConferencePersons& invitees,
                                                      const QString& description,
                                                      InviteForm form)
{
    // The name is the key by which the server and the registry find the conference, so it is built
    // from the own address and a message id, apart from the description people see.
    CConference& conference =
        OpenWindow({OwnEmail() + MakeMessageId(), description, QString(), false});
    const QString name = conference.Name();
    for (const ConferencePerson& person : invitees) {
        // Compares the pointer without following it: the window may have been closed while it
        // opened or during an earlier invitation, and then the reference is dead.
        if (!m_listLive.contains(&conference))
            break;
        if (!conference.IsOwnAddress(person.m_strEmail))
            InviteToConference(conference, person.m_strEmail, person.m_strNickname, form);
    }
    return name;
}

void CConferenceController::InviteToConference(CConference& conference, const QString& email,
                                               const QString& nickname, InviteForm form)
{
    conference.SendInvitation(email, nickname, form == InviteForm::WithPassword);
}

void CConferenceController::JoinConference(const QString& name, const QString& description,
                                           const QString& password, bool bPublic)
{
    // An ended conference has left the registry, so joining its name again opens a new window. For
    // one that is still registered, the description and password given here are ignored.
    if (CConference* open = FindConference(name))
        m_ui.RaiseConferenceWindow(*open);
    else
        OpenWindow({name, description, password, bPublic});
}

void CConferenceController::OpenLobby()
{
    const QString name = ConferenceText::LobbyName();
    JoinConference(name, ConferenceText::PublicDescription(name), QString(), true);
}

void CConferenceController::OpenCenter()
{
    if (m_pCenter) {
        m_ui.RaiseCenterWindow(*m_pCenter);
        return;
    }
    auto center = std::make_unique<CConferenceCenter>(static_cast<IConferenceCenterHost&>(*this));
    m_pCenter = center.get();
    m_ui.OpenCenterWindow(std::move(center));
}

void CConferenceController::CloseCenter()
{
    if (CConferenceCenter* center = m_pCenter) {
        // Forgotten and detached first: closing may destroy the center, whose destructor then
        // calls nobody back.
        m_pCenter = nullptr;
        center->Detach();
        m_ui.CloseCenterWindow(*center);
    }
}

void CConferenceController::CenterGone(CConferenceCenter& center)
{
    if (m_pCenter == &center)
        m_pCenter = nullptr;
}

// --- The center's requests ---------------------------------------------------------------------------

bool CConferenceController::RequestPublicConferences(QStringList& names)
{
    // The reply comes in by another way: while the dialog waits, OnPublicChats fills the buffer
    // and closes the dialog. Emptying the buffer first drops what a late reply to a cancelled
    // request left there. A cancelled wait leaves the caller's names untouched.
    m_publicConferenceNames.clear();
    PostPacket(*ConferencePackets::RequestPublicChats());
    m_bWaitingForPublic = true;
    const bool answered = m_session.RunWaitDialog();
    m_bWaitingForPublic = false;
    if (answered)
        names = m_publicConferenceNames;
    return answered;
}

bool CConferenceController::RequestConferenceUsers(const QString& name,
                                                   QList<ConferenceUser>& users)
{
    // Works like RequestPublicConferences, but the reply is a flat list of fields: 0 and 1 make
    // the first user, 5 and 6 the second. With 11 fields the third user has a nickname at 10, and
    // value(11) gives an empty address instead of failing.
    m_conferenceUserFields.clear();
    PostPacket(*ConferencePackets::RequestChatUsers(name));
    m_bWaitingForUsers = true;
    const bool answered = m_session.RunWaitDialog();
    m_bWaitingForUsers = false;
    if (!answered)
        return false;
    // Five strings per user, the nickname and the address first.
    for (qsizetype i = 0; i < m_conferenceUserFields.size(); i += 5)
        users.append({m_conferenceUserFields.at(i), m_conferenceUserFields.value(i + 1)});
    return true;
}

void CConferenceController::OnPublicChats(const Packet& p)
{
    const ConferenceParams::Strings names{p};
    for (int i = 0; i < names.Count() &&
                    m_publicConferenceNames.size() < PeerLimit::kPublicConferences;
         ++i)
        m_publicConferenceNames.append(names.At(i));
    // The flag tells an awaited reply from a late one. Clearing it here keeps a second packet from
    // closing a wait dialog that another request has opened.
    if (m_bWaitingForPublic) {
        m_bWaitingForPublic = false;
        m_session.CloseWaitDialog();
    }
}

void CConferenceController::OnChatUsers(const Packet& p)
{
    const ConferenceParams::Strings fields{p};
    // The cap is a multiple of five, so a list cut off there ends on a whole user.
    for (int i = 0; i < fields.Count() &&
                    m_conferenceUserFields.size() < 5 * PeerLimit::kConferencePeople;
         ++i)
        m_conferenceUserFields.append(fields.At(i));
    if (m_bWaitingForUsers) {
        m_bWaitingForUsers = false;
        m_session.CloseWaitDialog();
    }
}

void CConferenceController::OnNewPublicChat(const Packet& p)
{
    if (m_pCenter)
        m_pCenter->AddPublic(ConferenceParams::Named{p}.Name());
}

void CConferenceController::OnRemovePublicChat(const Packet& p)
{
    if (m_pCenter)
        m_pCenter->RemovePublic(ConferenceParams::Named{p}.Name());
}

// --- Commands of an open conference ------------------------------------------------------------------

CConference* CConferenceController::Target(const Packet& packet) const
{
    // A null result is normal: the window may have closed or the conference ended while the
    // command was under way. Handlers must test for it; the command is then dropped with a debug
    // line.
    CConference* conference = FindConference(ConferenceParams::Named{packet}.Name());
    if (!conference)
        qCDebug(lcConference) << "no conference window for" << packet.m_strCommand;
    return conference;
}

void CConferenceController::OnMessage(const Packet& p)
{
    if (CConference* c = Target(p))
        c->OnMessage(p.m_strFrom, ConferenceParams::Line{p}.Text());
}

void CConferenceController::OnIncoming(const Packet& p)
{
    if (CConference* c = Target(p))
        c->OnTyping(p.m_strFrom, true);
}

void CConferenceController::OnCancelIncoming(const Packet& p)
{
    if (CConference* c = Target(p))
        c->OnTyping(p.m_strFrom, false);
}

void CConferenceController::OnAnnounce(const Packet& p)
{
    CConference* c = Target(p);
    if (!c)
        return;
    const ConferenceParams::Announce pairs{p};
    // One announcement may carry several people. Those already listed as joined are passed over by
    // OnJoined.
    for (int i = 0; i < pairs.Count(); ++i)
        c->OnJoined(pairs.Email(i), pairs.Nickname(i));
}

void CConferenceController::OnExit(const Packet& p)
{
    if (CConference* c = Target(p))
        c->OnExit(p.m_strFrom);
}

void CConferenceController::OnError(const Packet& p)
{
    if (CConference* c = Target(p))
        c->OnError(ConferenceParams::Error{p}.Text());
}

void CConferenceController::OnAdmin(const Packet& p)
{
    if (CConference* c = Target(p))
        c->OnAdmin(ConferenceParams::Admin{p}.Email());
}

void CConferenceController::OnWaitFor(const Packet& p)
{
    // The person meant is the one in the parameters, not the packet's sender. SendInvitation lists
    // nobody itself, so the inviter's own row comes through here as well.
    const ConferenceParams::Invitee invitee{p};
    if (CConference* c = Target(p))
        c->OnInvited(invitee.Email(), invitee.Nickname());
}

void CConferenceController::OnWaitForCancel(const Packet& p)
{
    const ConferenceParams::Invitee invitee{p};
    if (CConference* c = Target(p))
        c->OnInviteCancelled(invitee.Email(), invitee.Nickname());
}

void CConferenceController::OnDenyInvite(const Packet& p)
{
    const ConferenceParams::Invitee invitee{p};
    // The text was composed by the declining client in DeclineInvitation, so it is shown as
    // received.
    if (CConference* c = Target(p))
        c->OnInviteDenied(invitee.Email(), invitee.Text());
}

// --- Invitations ----------------------------------------------------------------------------------------

void CConferenceController::OnInvite(const Packet& p)
{
    // Decides between joining at once and asking. Only the exact value 1 accepts without asking.
    // The limit on waiting invitations doesn't apply then, since nothing is queued: the invitation
    // is destroyed at the end of this method.
    const ConferenceParams::Invitation in{p};
    const bool always = GetPref(LongPref::AlwaysAcceptChat) == 1;
    if (!always && m_pendingInvitations.size() >= kMaxPendingInvitations) {
        qCDebug(lcConference) << "too many invitations waiting; dropped one from" << p.m_strFrom;
        return;
    }
    auto invitation = std::make_unique<CConferenceInvitation>(
        static_cast<IInvitationHost&>(*this),
        InvitationData{in.Name(), p.m_strFrom, in.InviterNickname(), in.Description(),
                       in.Password()},
        always);
    if (always) {
        // The check box is on, so "Always Accept Chat" 1 goes to the server again.
        invitation->Accept(true);
    } else {
        // The pointer is listed before the move hands the invitation to the window. From then on
        // it may be gone, so the signal takes its values from the packet.
        m_pendingInvitations.append(invitation.get());
        m_ui.NotePendingInvitation(in.Name());
        m_ui.ShowInvitation(std::move(invitation));
        emit invitationArrived(p.m_strFrom, in.Name());
    }
    PlayEventSound(m_sounds, SoundEvent::ConferenceInvite, m_settings);
}

void CConferenceController::AcceptInvitation(CConferenceInvitation& invitation,
                                             bool bAlwaysAccept)
{
    // A copy, where DeclineInvitation takes a reference: a window is opened or raised before the
    // last use, and the name must survive even if the invitation doesn't.
    const InvitationData data = invitation.Data();
    m_pendingInvitations.removeOne(&invitation);
    m_session.SetPref(LongPref::AlwaysAcceptChat, bAlwaysAccept ? 1 : 0);
    JoinConference(data.m_strName, data.m_strDescription, data.m_strPassword, false);
    m_ui.ClearPendingInvitation(data.m_strName);
    // The signal means that none is left waiting: with two invitations pending, the first answer
    // stays silent and the second emits it.
    if (m_pendingInvitations.isEmpty())
        emit invitationsAnswered();
}

void CConferenceController::DeclineInvitation(CConferenceInvitation& invitation)
{
    const InvitationData& data = invitation.Data();
    m_pendingInvitations.removeOne(&invitation);
    const QString email = OwnEmail();
    const QString nickname = OwnNickname();
    // The first packet tells the inviter, with the sentence to show; the second goes to the
    // conference, where OnWaitForCancel takes the invited row out. Without it the row would stay,
    // as OnInviteDenied removes nothing.
    PostPacket(*ConferencePackets::DenyInvite(data.m_strInviterEmail, data.m_strName, email,
                                              nickname, ConferenceText::Denied(nickname, email)));
    PostPacket(*ConferencePackets::WaitForCancel(data.m_strName, email, nickname));
    m_ui.ClearPendingInvitation(data.m_strName);
    if (m_pendingInvitations.isEmpty())
        emit invitationsAnswered();
}

void CConferenceController::InvitationGone(CConferenceInvitation& invitation)
{
    m_pendingInvitations.removeOne(&invitation);
    if (m_pendingInvitations.isEmpty())
        emit invitationsAnswered();
}

void CConferenceController::OnCancelInvite(const Packet& p)
{
    // The name as the inviter wrote it, compared exactly.
    const QString name = ConferenceParams::Named{p}.Name();
    // A copy, since the loop removes entries from the member. Several invitations to the same
    // conference are withdrawn together.
    const QList<CConferenceInvitation*> pending = m_pendingInvitations;
    for (CConferenceInvitation* invitation : pending) {
        if (invitation->Name() != name)
            continue;
        invitation->Withdraw();
        m_pendingInvitations.removeOne(invitation);
        m_ui.ClearPendingInvitation(name);
        m_ui.CloseInvitation(*invitation);
    }
    if (m_pendingInvitations.isEmpty())
        emit invitationsAnswered();
}

// --- What the session tells -------------------------------------------------------------------------------

void CConferenceController::OnConnectionLost()
{
    // A copy, because a conference that ends unregisters itself through ConferenceEnded while the
    // loop runs. The windows stay open but dead, and waiting invitations are left as they are.
    const QList<CConference*> open = m_conferences.All();
    for (CConference* conference : open)
        conference->OnConnectionLost();
    m_conferences.Clear();
    CloseCenter();
}

void CConferenceController::OnSessionEnded()
{
    const QList<CConference*> open = m_conferences.All();
    // Cleared before the windows close, so a command arriving meanwhile finds no target. The copy
    // keeps the pointers for the loop; unlike a lost connection, the end of the session closes the
    // windows.
    m_conferences.Clear();
    for (CConference* conference : open)
        m_ui.CloseConferenceWindow(*conference);
    CloseCenter();
    // An answer after sign-off would reach nobody.
    const QList<CConferenceInvitation*> pending = std::exchange(m_pendingInvitations, {});
    // The member is already empty here, so an invitation that reports its end during the loop
    // finds nothing to remove.
    for (CConferenceInvitation* invitation : pending) {
        invitation->Withdraw();
        m_ui.ClearPendingInvitation(invitation->Name());
        m_ui.CloseInvitation(*invitation);
    }
    if (!pending.isEmpty())
        emit invitationsAnswered();
}

void CConferenceController::OnContactAwayChanged(const QString& email, bool bAway)
{
    const QList<CConference*> open = m_conferences.All();
    for (CConference* conference : open)
        conference->OnAwayChanged(email, bAway);
}
