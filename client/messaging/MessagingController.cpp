/*
 * Turns the session's messaging commands and the user's actions into message windows, held
 * messages, log rows and receipts. Each command reaches its handler through InstallHandlers. An
 * arriving message is either shown or put into m_heldMessages, and also goes into the sender's log
 * if that is open. m_logs finds log controllers by key without owning them; their windows do. Find
 * and BrowseOnline post a request and wait in a dialog that the answer's handler closes.
 * CSessionComposerHost gives composers access to the same session, contacts and logs.
 */
#include "messaging/MessagingController.h"

#include "contacts/ContactList.h"
#include "messaging/LogRules.h"
#include "messaging/MessageWindowRules.h"
#include "messaging/MessagingLog.h"
#include "messaging/MessagingTexts.h"
#include "session/SessionLink.h"
#include "session/SessionUi.h"
#include "core/EventSound.h"
#include "core/MessageId.h"
#include "core/PeerLimits.h"

namespace {

const QString kServer = QStringLiteral("SERVER");

} // namespace

CMessagingController::CMessagingController(Services services, QObject* parent)
    : QObject(parent), m_session(services.session), m_contacts(services.contacts),
      m_sessionUi(services.sessionUi),
      m_ui(services.ui), m_sounds(services.sounds), m_settings(services.settings),
      m_fnNow(std::move(services.now)), m_zone(std::move(services.zone))
{
    InstallHandlers();
    // A lost connection closes no log window here; that is left to OnSessionEnded. Passing this as
    // context ends the connection when the controller is destroyed.
    connect(&m_session.Events(), &CSessionEvents::connectionLost, this,
            [this] { m_logs.ForgetAll(); });
    connect(&m_session.Events(), &CSessionEvents::sessionEnded, this,
            &CMessagingController::OnSessionEnded);
}

CMessagingController::~CMessagingController() = default;

void CMessagingController::InstallHandlers()
{
    // Wraps a member function as a plain callable. The inner lambda holds a bare this, so the
    // controller must exist for as long as the session may call a handler. The member pointer is
    // captured by value because the parameter is gone once bind returns.
    const auto bind = [this](void (CMessagingController::*handler)(const Packet&)) {
        return [this, handler](const Packet& packet) { (this->*handler)(packet); };
    };
    m_session.SetCommandHandler(Command::Message, bind(&CMessagingController::OnMessage));
    m_session.SetCommandHandler(Command::MessageReceived,
                                bind(&CMessagingController::OnMessageReceived));
    m_session.SetCommandHandler(Command::MessageRead, bind(&CMessagingController::OnMessageRead));
    m_session.SetCommandHandler(Command::Incoming, bind(&CMessagingController::OnIncoming));
    m_session.SetCommandHandler(Command::CancelIncoming,
                                bind(&CMessagingController::OnCancelIncoming));
    m_session.SetCommandHandler(Command::Log, bind(&CMessagingController::OnLog));
    m_session.SetCommandHandler(Command::LogDone, bind(&CMessagingController::OnLogDone));
    m_session.SetCommandHandler(Command::OfflineMessages,
                                bind(&CMessagingController::OnOfflineMessages));
    m_session.SetCommandHandler(Command::ReceivedMessages,
                                bind(&CMessagingController::OnReceivedMessages));
    m_session.SetCommandHandler(Command::SentMessages, bind(&CMessagingController::OnSentMessages));
    m_session.SetCommandHandler(Command::FindWithOnlineResponse,
                                bind(&CMessagingController::OnFindResponse));
    m_session.SetCommandHandler(Command::OnlineUsers, bind(&CMessagingController::OnOnlineUsers));
}

QString CMessagingController::OwnEmail() const
{
    return m_session.UserEmail();
}

QString CMessagingController::SenderDisplay(const QString& email) const
{
    // A contact with an empty nickname still counts as a contact; only a missing one gives nullopt
    // and so the bare address.
    const auto contact = m_contacts.FindContact(email, QString());
    return MakeSenderDisplay(email, contact ? std::optional(contact->m_strNickname) : std::nullopt);
}

MessageWindowData CMessagingController::WindowData(const QString& sender, const MessageBody& body,
                                                   const QDateTime& time, int placement,
                                                   bool activate) const
{
    // What a window can show in a frame; a burst of long texts must not freeze the screen.
    MessageBody shown = body;
    // Only the copy is cut. The id stays whole because the read receipt names the message by it,
    // and held records and log rows keep the full packet.
    shown.m_strText = ShortenedText(body.m_strText, PeerLimit::kMessageShown);
    shown.m_strQuotedText = ShortenedText(body.m_strQuotedText, PeerLimit::kMessageShown);
    shown.m_strPersonalMessage = CappedText(body.m_strPersonalMessage, PeerLimit::kShortText);
    // The values fill MessageWindowData by position, so their order must follow its fields.
    // Preferences are read on each call, so a change applies from the next window on. CloseOnReply
    // is on for the value 1 only.
    return {sender,
            SenderDisplay(sender),
            std::move(shown),
            time,
            placement,
            activate,
            m_session.GetPref(StringPref::MessageFont),
            int(m_session.GetPref(LongPref::MessageFontSize)),
            int(m_session.GetPref(LongPref::MessageWidth)),
            m_session.GetPref(LongPref::CloseOnReply) == 1};
}

void CMessagingController::PostPacket(const Packet& packet)
{
    m_session.PostPacket(packet, 1);
}

bool CMessagingController::RunWaitDialog()
{
    // Find takes true as answered and false as cancelled; the answer's handler ends the wait
    // through CloseWaitDialog.
    return m_sessionUi.RunWaitDialog();
}

void CMessagingController::CloseWaitDialog()
{
    m_sessionUi.CloseWaitDialog();
}

// --- Messages and receipts ---------------------------------------------------------------------

void CMessagingController::OnMessage(const Packet& p)
{
    const QString from = p.m_strFrom;
    const MessageBody body = MessageBody::Read(p);
    // Read once, so that the window, the held record and the log row all carry the same moment.
    const QDateTime now = Now();
    // The message ends the sender's writing notice.
    Contacts().TypingStopped(from);

    // Beyond the windows open at once a message is held as with popups off.
    if (m_session.GetPref(LongPref::PopupMessages) == 1 &&
        m_ui.MessageWindowCount() < kMaxMessageWindows) {
        // The final false leaves the new window inactive, whereas WindowDataFor passes true for
        // messages the user asked to see.
        m_ui.ShowMessageWindow(
            WindowData(from, body, now, m_session.GetPref(LongPref::NewMessageLocation), false));
    } else if (m_heldMessages.Add(MakeReceivedRecord(OwnEmail(), p, now, CMessageRecord::kNew))) {
        // Reached only when Add returned true, so a record it turns down sets no mark and sends no
        // signal.
        m_ui.NoteHeldMessage(from);
        Contacts().SetFlashing(from, true);
        emit messageHeld(from, body.m_strText);
        TellHeldCount();
    }

    // This tells the sender of arrival, not of reading; MESSAGEREAD goes out from
    // MessageWindowDone.
    PostPacket(*MakeMessageReceived(from, body.m_strId));
    if (CLogController* log = m_logs.Find(from)) {
        // A second record with its own clone of the packet, so the log row and a held record can
        // change state and end separately.
        log->AddRecord(MakeReceivedRecord(OwnEmail(), p, now, CMessageRecord::kSeen));
    }
    PlayEventSound(m_sounds, SoundEvent::Message, m_settings);
}

void CMessagingController::OnMessageReceived(const Packet& p)
{
    const QString id = p.GetStringAtIndex(0);
    Contacts().MessageReceived(p.m_strFrom, id);
    // The receipt comes from the person the message went to. In the log that person is the
    // to-address and the user the from-address, hence the swapped order.
    MarkInLogWindows(p.m_strFrom, OwnEmail(), id, CMessageRecord::kDelivered);
}

void CMessagingController::OnMessageRead(const Packet& p)
{
    const QString id = p.GetStringAtIndex(0);
    Contacts().MessageRead(p.m_strFrom, id);
    MarkInLogWindows(p.m_strFrom, OwnEmail(), id, CMessageRecord::kRead);
}

void CMessagingController::OnIncoming(const Packet& p)
{
    // The notice ends with OnCancelIncoming or with the message itself, in OnMessage.
    Contacts().TypingStarted(p.m_strFrom);
}

void CMessagingController::OnCancelIncoming(const Packet& p)
{
    Contacts().TypingStopped(p.m_strFrom);
}

void CMessagingController::MessageWindowDone(const QString& sender, const QString& id)
{
    PostPacket(*MakeMessageRead(sender, id));
}

void CMessagingController::BlockSender(const QString& email)
{
    if (!SameAddress(email, OwnEmail())) {
        Contacts().BlockContact(email, true);
    }
}

// --- Held messages -------------------------------------------------------------------------------

void CMessagingController::ClearWaitingMark(const QString& email)
{
    // Undoes the two marks set when a message is held, NoteHeldMessage and SetFlashing; clearing
    // just one would leave the other showing.
    m_ui.ClearHeldMessage(email);
    Contacts().SetFlashing(email, false);
}

void CMessagingController::ShowHeldMessagesOf(const QString& email)
{
    const QString own = OwnEmail();
    // With 7 windows open, 3 more may come. With 10 or more open the result is still 1, so asking
    // for a sender's messages can always bring up the next one; those beyond nFree stay held.
    const int nFree = qMax(1, kMaxMessageWindows - m_ui.MessageWindowCount());
    for (const auto& record : m_heldMessages.TakeFrom(email, nFree)) {
        m_ui.ShowMessageWindow(WindowDataFor(*record));
        // Messages from the user's own address need no receipt to their sender.
        if (!SameAddress(email, own)) {
            PostPacket(*MakeMessageReceived(email, record->MessageId()));
            // Unlike in OnMessageReceived, the record is an incoming one, so its own to and from
            // already match the log row.
            MarkInLogWindows(record->m_strTo, record->m_strFrom, record->MessageId(),
                             CMessageRecord::kSeen);
        }
    }
    // The sender keeps the waiting mark while messages beyond nFree are still held.
    if (!m_heldMessages.HoldsFrom(email)) {
        ClearWaitingMark(email);
    }
    TellHeldCount();
}

void CMessagingController::TellHeldCount()
{
    if (m_heldMessages.Count() == m_nToldHeldCount)
        return;
    // Stored before the signal, so a slot that leads back here finds the new count and does not
    // announce it twice.
    m_nToldHeldCount = m_heldMessages.Count();
    emit heldCountChanged(m_nToldHeldCount);
}

void CMessagingController::ShowHeldMessages()
{
    // Takes the records out of the store first; from here on they belong to the log window,
    // whether it was open already or is made below.
    RecordList records = m_heldMessages.TakeAll();
    QStringList senders;
    if (CLogController* open = m_logs.Find(HeldMessagesLogKey())) {
        m_ui.RaiseLogWindow(*open);
        senders = open->HandOver(std::move(records));
    } else {
        std::unique_ptr<CLogController> log = MakeLog(HeldMessagesLogKey(), QString());
        senders = log->HandOver(std::move(records));
        // The registry takes the bare pointer while log still has it; the move in the next line
        // leaves log null.
        m_logs.Register(log.get());
        m_ui.OpenLogWindow(std::move(log));
    }
    for (const QString& sender : senders) {
        ClearWaitingMark(sender);
    }
    TellHeldCount();
}

MessageWindowData CMessagingController::WindowDataFor(const CMessageRecord& record) const
{
    // Reads the whole stored body and keeps the time the record carries, so a message opened late
    // shows when it came and not the present time.
    return WindowData(record.m_strFrom, MessageBody::Read(record.Body()), record.m_time,
                      kPlaceCentred, true);
}

void CMessagingController::OnOfflineMessages(const Packet& p)
{
    const QString own = OwnEmail();
    // Messages held under another account are not this user's to see.
    if (!m_heldMessages.IsEmpty() && !SameAddress(m_heldMessages.At(0).m_strOwner, own)) {
        // Only the first record's owner is compared, and the entire store is kept or dropped on
        // that.
        m_heldMessages.Clear();
    }
    // Taken after the possible Clear, or the loop below would miss new messages. With 2 held and 3
    // merged in, it announces indexes 2, 3 and 4.
    const int nBefore = m_heldMessages.Count();
    m_heldMessages.Merge(DecodeOfflineMessages(p, own, m_zone));
    // Merge appends what it newly holds.
    for (int i = nBefore; i < m_heldMessages.Count(); ++i)
        emit messageHeld(m_heldMessages.At(i).m_strFrom, m_heldMessages.At(i).MessageText());
    // Every sender still held blinks, also those kept from before a sign-off.
    QStringList senders;
    for (int i = 0; i < m_heldMessages.Count(); ++i) {
        const QString& from = m_heldMessages.At(i).m_strFrom;
        // A sender with several held messages is marked once.
        if (!senders.contains(from)) {
            senders.append(from);
            Contacts().SetFlashing(from, true);
            m_ui.NoteHeldMessage(from);
        }
    }
    TellHeldCount();
    m_sessionUi.SetStatus(own, false, 0);
}

void CMessagingController::OnReceivedMessages(const Packet& p)
{
    for (const DatedMessage& message : DecodeDatedMessages(p, m_zone)) {
        // These are messages the user sent, so the contact concerned is the to-address of the
        // stored message, not the sender of this packet.
        Contacts().MessageReceived(message.m_message->m_strTo, MessageIdOf(*message.m_message));
    }
    // Asked for only after the delivered ones are entered; the reply arrives in OnSentMessages,
    // which marks its messages as pending.
    m_session.PostCommand(kServer, QStringLiteral("REQUESTSENTMESSAGES"));
}

void CMessagingController::OnSentMessages(const Packet& p)
{
    for (const DatedMessage& message : DecodeDatedMessages(p, m_zone)) {
        Contacts().MessagePending(message.m_message->m_strTo, MessageIdOf(*message.m_message));
    }
    m_sessionUi.SetStatus(OwnEmail(), false, 0);
}

// --- Log windows -----------------------------------------------------------------------------

QString CMessagingController::LogSenderTextFor(const CMessageRecord& record) const
{
    // Looked up for sent records too, though LogSenderText then ignores the result and uses the
    // user's own nickname.
    const auto contact = m_contacts.FindContact(record.m_strFrom, QString());
    return LogSenderText(record, m_session.OwnNickname(),
                         contact ? std::optional(contact->m_strNickname) : std::nullopt);
}

std::unique_ptr<CLogController> CMessagingController::MakeLog(const QString& key,
                                                              const QString& nickname)
{
    // The callback looks the contact up when it is called, so it sees the nickname of that moment.
    // It holds this and must not be called once the controller is gone.
    return std::make_unique<CLogController>(
        key, nickname, OwnEmail(), m_logHost,
        [this](const CMessageRecord& record) { return LogSenderTextFor(record); });
}

void CMessagingController::OpenLog(const QString& key, const QString& nickname)
{
    if (CLogController* log = m_logs.Find(key)) {
        // An open log is raised and never doubled, so a key has at most one window from here.
        m_ui.RaiseLogWindow(*log);
        return;
    }
    // Only a contact's key is an address that can carry a waiting mark; the other two kinds name
    // no sender.
    if (KindOfLogKey(key) == LogKeyKind::Contact) {
        ClearWaitingMark(key);
    }
    std::unique_ptr<CLogController> log = MakeLog(key, nickname);
    // Registered before the window opens, so Find already knows the key while OpenLogWindow runs.
    m_logs.Register(log.get());
    m_ui.OpenLogWindow(std::move(log));
}

void CMessagingController::MarkInLogWindows(const QString& to, const QString& from,
                                            const QString& id, int nState)
{
    m_logs.MarkInLogWindows(to, from, id, nState);
}

void CMessagingController::LogRowOpened(CLogController& log, int row)
{
    // When this returns false there is nothing to pass on. Otherwise the message is marked seen by
    // address and id in the log windows, as each window has its own record of it.
    if (!log.RowOpened(row)) {
        return;
    }
    const CMessageRecord& record = log.Model().Record(row);
    MarkInLogWindows(record.m_strTo, record.m_strFrom, record.MessageId(), CMessageRecord::kSeen);
}

void CMessagingController::OnLog(const Packet& p)
{
    LogPage page = DecodeLogPage(p, OwnEmail(), m_zone);
    if (page.m_nSkipped > 0) {
        qCDebug(lcMessaging) << "LOG: skipped" << page.m_nSkipped << "unreadable entries";
    }
    // The page names its log by key, so one that comes after its window was closed finds no log
    // and is dropped.
    if (CLogController* log = m_logs.Find(page.m_strKey)) {
        log->OnLogPage(std::move(page.m_records));
    }
}

void CMessagingController::OnLogDone(const Packet& p)
{
    if (CLogController* log = m_logs.Find(p.GetStringAtIndex(0))) {
        log->OnLogDone();
    }
}

void CMessagingController::OnSessionEnded()
{
    // Held messages stay: the server counts them as delivered and will not offer them again,
    // so they wait for the next sign-on of the same user.
    for (CLogController* log : m_logs.TakeAll()) {
        // The window owns its controller, so log must not be used after this call.
        m_ui.CloseLogWindow(*log);
    }
    // Results found in the ended session must not show up in the next one.
    m_lastFind = FindResponse();
}

// --- Find and online users -----------------------------------------------------------------

CMessagingController::FindOutcome CMessagingController::Find(const FindCriteria& criteria)
{
    const std::unique_ptr<Packet> request = MakeFindWithOnline(criteria);
    // A null request means the criteria gave nothing to search for, so nothing is posted and no
    // wait begins.
    if (!request) {
        m_sessionUi.ShowMessage(MessagingText::NoSearchCriteria());
        return FindOutcome::NoCriteria;
    }
    // Emptied before the request goes out, so a cancelled search does not leave the previous
    // results behind.
    m_lastFind = FindResponse();
    PostPacket(*request);
    return RunWaitDialog() ? FindOutcome::Answered : FindOutcome::Cancelled;
}

void CMessagingController::OnFindResponse(const Packet& p)
{
    // Stored before the dialog closes, because Find returns to its caller as soon as the wait
    // ends.
    m_lastFind = DecodeFindResponse(p);
    CloseWaitDialog();
}

bool CMessagingController::BrowseOnline()
{
    PostPacket(*MakeBrowseOnline());
    return RunWaitDialog();
}

void CMessagingController::OnOnlineUsers(const Packet& p)
{
    // The list travels by signal and is not kept. It is sent before the wait ends, so listeners
    // connected directly have it when BrowseOnline returns.
    emit onlineUsers(DecodeOnlineUsers(p));
    CloseWaitDialog();
}

bool CMessagingController::AddOnlineUser(const OnlineUser& user, const QString& group)
{
    CContactList& contacts = Contacts();
    // Both facts are read before the contact list is touched; after AddGroup the group would
    // always seem to exist and the plan would come out wrong.
    const bool bGroupExists = contacts.FindGroup(group) != nullptr;
    const bool bInGroup = bGroupExists && contacts.FindContact(user.m_strEmail, group).has_value();
    AddOnlineUserPlan plan = PlanAddOnlineUser(user, group, bGroupExists, bInGroup);
    // The group has to be there before AddContact puts the user into it.
    if (!bGroupExists) {
        contacts.AddGroup(group, true);
    }
    if (plan.m_bAlreadyInGroup) {
        m_sessionUi.ShowMessage(MessagingText::AlreadyInContactList());
    } else {
        contacts.AddContact(group, user.m_strEmail, user.m_strNickname);
    }
    // The local list is changed above, and the plan's packets then go out as one batch.
    if (!plan.m_packets.empty()) {
        m_session.PostBatch(std::move(plan.m_packets));
    }
    return !plan.m_bAlreadyInGroup;
}

// --- Composers and their host ----------------------------------------------------------------

std::unique_ptr<CComposer> CMessagingController::NewComposer(IComposerUi& ui,
                                                             const QString& quotedText)
{
    // The recipients and the send-if-offline setting are read once, when the composer is made.
    return std::make_unique<CComposer>(m_composerHost, ui, m_composerHost.AllContacts(),
                                       m_composerHost.SendIfOffline(), quotedText);
}

void CSessionComposerHost::PostPacket(const Packet& packet)
{
    m_session.PostPacket(packet, 1);
}

bool CSessionComposerHost::IsConnected()
{
    return m_session.IsConnected();
}

void CSessionComposerHost::StoreSendIfOffline(int nValue)
{
    m_session.SetPref(LongPref::SendIfOffline, nValue);
}

RecipientPresence CSessionComposerHost::Presence(const QString& email)
{
    const auto contact = m_messaging.Contacts().FindContact(email, QString());
    // An unknown address is reported apart from an offline contact, so the composer can tell the
    // two cases.
    if (!contact) {
        return RecipientPresence::NotAContact;
    }
    return contact->m_bOnline ? RecipientPresence::Online : RecipientPresence::Offline;
}

QString CSessionComposerHost::OwnEmail()
{
    return m_session.UserEmail();
}

QString CSessionComposerHost::PersonalMessage()
{
    return m_session.OwnPersonalMessage();
}

QString CSessionComposerHost::NewMessageId()
{
    return MakeMessageId();
}

QDateTime CSessionComposerHost::Now()
{
    // The controller's clock, so sent and received messages are timed alike.
    return m_messaging.Now();
}

void CSessionComposerHost::MarkPending(const QString& email, const QString& id)
{
    m_messaging.Contacts().MessagePending(email, id);
}

CLogController* CSessionComposerHost::FindLog(const QString& email)
{
    // Null when no log is open for the address; the pointer is borrowed, as the log's window owns
    // the controller.
    return m_messaging.Logs().Find(email);
}

bool CSessionComposerHost::SendIfOffline() const
{
    // Stored as a number, and every value but 0 counts as on.
    return m_session.GetPref(LongPref::SendIfOffline) != 0;
}

RecipientList CSessionComposerHost::AllContacts()
{
    QStringList emails;
    QStringList nicknames;
    m_messaging.Contacts().GetAllContacts(emails, nicknames, false);
    RecipientList contacts;
    contacts.reserve(emails.size());
    // The two lists run in parallel. value(i) gives an empty nickname where the second list is
    // shorter, while indexing past its end would not be allowed.
    for (qsizetype i = 0; i < emails.size(); ++i) {
        contacts.append({emails[i], nicknames.value(i)});
    }
    return contacts;
}
