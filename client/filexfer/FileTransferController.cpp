/*
 * Runs file transfers in both directions over the session's packets. Block, confirmation and
 * cancel packets are matched to a CFileTransfer by peer, key and path. Sends take turns, one
 * running while the others wait in m_queueSends; receipts run side by side, each asking for one
 * block at a time. Incoming offers wait in m_listPendingOffers until the user has answered, and
 * accepted files then become rows. The questions to the user can let other events in, so transfer
 * states are checked again after them and a QPointer tells whether the controller still exists.
 */
#include "filexfer/FileTransferController.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/EventSound.h"
#include "core/MessageId.h"
#include "core/SessionClock.h"
#include "core/SettingsStore.h"
#include "filexfer/FileTransferTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <limits>

Q_LOGGING_CATEGORY(lcTransfer, "qv.filexfer", QtWarningMsg)

using State = FileTransferRules::State;
using FileTransferRules::kBlockBytes;

namespace {

// StartSending builds the offer under this name and Post recognises it by the same name, which is
// how a posted offer gets into m_setOffered.
constexpr const char* kOfferCommand = "REQUESTFILETRANSFER";

// Header values travel lower-cased (ASCII letters only), so the peer's address is kept the way
// its answers will name it.
QString AsciiLower(const QString& text)
{
    // QString::toLower would also change letters outside ASCII. The stored address would then
    // differ from the sender address of the peer's answers, and the exact lookups would miss.
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

// Parameters by name. The three block messages carry the path first and the key second;
// CANCELFILETRANSFER the other way round.
struct Offer
{
    // The parameters are the count, the key, and then a path, a name and a size for each file, so
    // file i starts at index 2 + 3 * i. This is only a view: it holds a reference and must not
    // outlive the packet.
    const Packet& packet;
    static constexpr int kFirstFile = 2, kFileParams = 3;
    qint32 Count() const { return packet.GetLongAtIndex(0); }
    QString Key() const { return packet.GetStringAtIndex(1); }
    // The files present, never more than the count says.
    int Files() const
    {
        // An incomplete file at the end is dropped: 9 parameters give (9 - 2) / 3 = 2 files. With
        // a count of 5 the result stays 2, with a count of 1 it is 1, and a negative count gives
        // 0.
        const int present = std::max(0, (packet.ParamCount() - kFirstFile) / kFileParams);
        return int(std::min<qint64>(present, std::max<qint32>(0, Count())));
    }
    QString Path(int i) const { return packet.GetStringAtIndex(kFirstFile + kFileParams * i); }
    QString Name(int i) const { return packet.GetStringAtIndex(kFirstFile + kFileParams * i + 1); }
    qint32 Size(int i) const { return packet.GetLongAtIndex(kFirstFile + kFileParams * i + 2); }
};

// Index 2 is a number in a block request and the data itself in a new block; a confirmation is
// read only for path and key. Bytes indexes the list directly, so HasBytes has to be checked
// first.
struct BlockMessage
{
    const Packet& packet;
    QString Path() const { return packet.GetStringAtIndex(0); }
    QString Key() const { return packet.GetStringAtIndex(1); }
    qint32 Wanted() const { return packet.GetLongAtIndex(2); }
    bool HasBytes() const { return packet.ParamCount() > 2; }
    const QByteArray& Bytes() const { return packet.m_listParams[2].m_pData; }
};

struct CancelMessage
{
    const Packet& packet;
    QString Key() const { return packet.GetStringAtIndex(0); }
    QString Path() const { return packet.GetStringAtIndex(1); }
    QString Reason() const { return packet.GetStringAtIndex(2); }
};

// Adds the texts in the order given. Callers append numbers or data afterwards, so those always
// come behind the texts, where the readers above expect them.
std::unique_ptr<Packet> MakePacket(const QString& to, const char* command, const QStringList& texts)
{
    auto p = std::make_unique<Packet>();
    p->AddHeader(to, QString::fromLatin1(command));
    for (const QString& text : texts)
        p->AddStringParam(text);
    return p;
}

} // namespace

// An offer whose question or save dialog is up. Its files are found by cancels meanwhile.
struct CFileTransferController::PendingOffer
{
    QString from;
    QString senderDisplay;
    // An entry becomes null once AnswerOffer has moved its file into a row, so searches over this
    // list have to test for null.
    std::vector<std::unique_ptr<CFileTransfer>> files;

    bool AnyWaiting() const
    {
        return std::any_of(files.begin(), files.end(),
                           [](const auto& f) { return f && f->m_nState == State::Waiting; });
    }
};

CFileTransferController::CFileTransferController(Services services, QObject* parent)
    : QObject(parent), m_session(services.session), m_ui(services.ui),
      m_contacts(services.contacts), m_settings(services.settings), m_sounds(services.sounds),
      m_clock(services.clock)
{
    InstallHandlers();
    connect(&m_session.Events(), &CSessionEvents::connectionLost, this,
            &CFileTransferController::ConnectionLost);
    connect(&m_session.Events(), &CSessionEvents::sessionEnded, this,
            &CFileTransferController::SessionEnded);
}

CFileTransferController::~CFileTransferController() = default;

void CFileTransferController::InstallHandlers()
{
    // The session calls a handler with the packet alone, so each member function is wrapped in a
    // closure that supplies the controller.
    const auto bind = [this](void (CFileTransferController::*handler)(const Packet&)) {
        return [this, handler](const Packet& packet) { (this->*handler)(packet); };
    };
    m_session.SetCommandHandler(Command::RequestFileTransfer,
                                bind(&CFileTransferController::OnRequestFileTransfer));
    m_session.SetCommandHandler(Command::RequestFileBlock,
                                bind(&CFileTransferController::OnRequestFileBlock));
    m_session.SetCommandHandler(Command::NewFileBlock,
                                bind(&CFileTransferController::OnNewFileBlock));
    m_session.SetCommandHandler(Command::ConfirmSuccessfulTransfer,
                                bind(&CFileTransferController::OnConfirmSuccessfulTransfer));
    m_session.SetCommandHandler(Command::CancelFileTransfer,
                                bind(&CFileTransferController::OnCancelFileTransfer));
}

qint64 CFileTransferController::Now() const
{
    return m_clock.NowSecs();
}

// --- Rows ------------------------------------------------------------------------------------

QString CFileTransferController::PeerText(int row) const
{
    const CFileTransfer& t = Row(row);
    return t.IsSending() ? FileTransferText::ToPeer(t.m_strPeerName)
                         : FileTransferText::FromPeer(t.m_strPeerName);
}

QString CFileTransferController::FileNameText(int row) const
{
    return FileTransferRules::LastComponent(Row(row).m_strLocalName);
}

bool CFileTransferController::CanCancel(int row) const
{
    // The range is tested before Row is called, so a row number that no longer exists gives false
    // instead of a bad access.
    return row >= 0 && row < RowCount() && Row(row).IsActive();
}

CFileTransfer* CFileTransferController::AddRow(std::unique_ptr<CFileTransfer> transfer)
{
    CFileTransfer* t = transfer.get();
    // Taken before the transfer is appended, so it equals the transfer's index in m_listRows,
    // which CancelRow relies on. The texts are brought up to date before rowAdded goes out, so
    // whoever listens finds them filled in. The state is still the one the transfer came with; the
    // callers change it after this returns.
    t->m_nRow = RowCount();
    const TransferId id{t->m_strPeerAddress, t->m_strKey, t->m_strSenderPath};
    if (t->IsSending()) {
        m_indexSending.insert(id, t);
        m_listSending.push_back(std::move(transfer));
    } else {
        m_indexReceiving.insert(id, t);
        m_listReceiving.push_back(std::move(transfer));
    }
    m_listRows.push_back(t);
    m_listLive.push_back(t);
    t->UpdateDisplayTexts(Now());
    emit rowAdded(t->m_nRow);
    return t;
}

void CFileTransferController::Refresh()
{
    const qint64 now = Now();
    QList<int> changed;
    // A row that ended since the last call is still in m_listLive and gets its final texts in this
    // loop. Erasing ended rows first would leave them showing the texts of a running transfer.
    for (CFileTransfer* t : m_listLive) {
        if (t->UpdateDisplayTexts(now))
            changed.append(t->m_nRow);
    }
    // A finished or cancelled row keeps its texts from now on.
    std::erase_if(m_listLive, [](const CFileTransfer* t) { return !t->IsActive(); });
    if (!changed.isEmpty())
        emit rowsChanged(changed);
}

// --- Lookups ---------------------------------------------------------------------------------

CFileTransfer* CFileTransferController::FindSending(const QString& peer, const QString& key,
                                                    const QString& path) const
{
    // Finds the transfer in whatever state it is, ended ones included, and null for an unknown id.
    // Callers have to look at the state themselves.
    return m_indexSending.value({peer, key, path});
}

CFileTransfer* CFileTransferController::FindReceiving(const QString& peer, const QString& key,
                                                      const QString& path) const
{
    // Ended receipts are found too. OnRequestFileTransfer depends on that: an offer repeating the
    // key and path of a finished receipt is not taken as a new one.
    return m_indexReceiving.value({peer, key, path});
}

CFileTransfer* CFileTransferController::FindActive(const Index& index, const TransferId& id) const
{
    CFileTransfer* t = index.value(id);
    return t && t->IsActive() ? t : nullptr;
}

CFileTransfer* CFileTransferController::FindPending(const TransferId& id) const
{
    // Files of an unanswered offer are not in m_indexReceiving yet, so they are compared one by
    // one. Once a file has become a row its entry here is null, and the index finds it instead.
    for (const auto& offer : m_listPendingOffers) {
        for (const auto& f : offer->files) {
            if (f && f->IsActive() && f->m_strPeerAddress == id.peer && f->m_strKey == id.key &&
                f->m_strSenderPath == id.path)
                return f.get();
        }
    }
    return nullptr;
}

// --- Messages out ----------------------------------------------------------------------------

void CFileTransferController::Post(const Packet& packet)
{
    m_session.PostPacket(packet, 1);
    // Notes the peer and key at the moment the offer really leaves, not when it is built.
    // CancelHeldSend uses this to tell whether the peer can already know the files.
    if (packet.m_strCommand == QLatin1String(kOfferCommand))
        m_setOffered.insert({packet.m_strTo, Offer{packet}.Key()});
}

std::unique_ptr<Packet> CFileTransferController::MakeCancel(const CFileTransfer& t,
                                                            const char* reason) const
{
    // The key goes before the path here, the reverse of the block messages, to match what
    // CancelMessage reads.
    return MakePacket(t.m_strPeerAddress, "CANCELFILETRANSFER",
                      {t.m_strKey, t.m_strSenderPath, QString::fromLatin1(reason)});
}

void CFileTransferController::Say(const QString& text)
{
    // The same news again while it waits or is up (every file of an offer cancelled at once)
    // gives no second box.
    if (text == m_strShowing || m_listMessages.contains(text))
        return;
    m_listMessages.append(text);
    // One posted call serves several texts, because ShowMessages works through the whole list.
    if (!m_bMessagesQueued) {
        m_bMessagesQueued = true;
        QMetaObject::invokeMethod(this, &CFileTransferController::ShowMessages,
                                  Qt::QueuedConnection);
    }
}

void CFileTransferController::ShowMessages()
{
    // The boxes open once the packet or the click that caused them is done, one after
    // another; those said while one is up wait for it.
    m_bMessagesQueued = false;
    // While a box is up, a new text may post this call again. The nested call returns here, and
    // the loop of the outer one picks the text up after the current box.
    if (m_bShowingMessage)
        return;
    m_bShowingMessage = true;
    const QPointer<CFileTransferController> self(this);
    while (!m_listMessages.isEmpty()) {
        m_strShowing = m_listMessages.takeFirst();
        m_ui.ShowMessage(m_strShowing);
        // The controller may have been destroyed while the box was up. From here on no member may
        // be touched, not even to reset the flags.
        if (!self)
            return;
    }
    // Forgets the last text, so that the same news can be shown again when it happens later.
    m_strShowing.clear();
    m_bShowingMessage = false;
}

// --- Ending transfers ------------------------------------------------------------------------

void CFileTransferController::EndOfTransfer(CFileTransfer& t)
{
    // Takes the transfer out of the queue and, if it held the sending turn, passes the turn on.
    // For a receipt neither step finds anything. Callers set the final state first, because
    // StartNextSend may post packets and end further sends before this returns.
    std::erase(m_queueSends, &t);
    if (&t == m_pRunningSend) {
        m_pRunningSend = nullptr;
        if (!m_bEnding)
            StartNextSend();
    }
}

void CFileTransferController::Finish(CFileTransfer& t)
{
    t.Close();
    t.m_nState = State::Finished;
    EndOfTransfer(t);
}

void CFileTransferController::CancelLocally(CFileTransfer& t)
{
    // Read before the state is overwritten. A receipt that is not running may carry just the
    // offered name, or a path where nothing of its own was written, so only a running one has its
    // file removed.
    const bool wasRunning = t.m_nState == State::Running;
    t.m_nState = State::Cancelled;
    if (!t.IsSending() && wasRunning)
        t.RemovePartialFile();
    else
        t.Close();
    // A held offer is dropped here with the transfer, so CancelHeldSend must hand it to another
    // file before it calls this method.
    t.m_listHeldBlocks.clear();
    t.m_listHeldRequests.clear();
    EndOfTransfer(t);
}

void CFileTransferController::CancelTowardPeer(CFileTransfer& t)
{
    // The peer hears of it before the next send's messages go out.
    Post(*MakeCancel(t, t.IsSending() ? kSenderCancelled : kReceiverCancelled));
    CancelLocally(t);
}

void CFileTransferController::CancelHeldSend(CFileTransfer& t)
{
    // Once the offer has gone out, the peer knows all its files and an ordinary cancel can follow
    // at once. Before that, a cancel posted now would overtake the offer and name a transfer the
    // peer has never heard of.
    const QPair<QString, QString> offer{t.m_strPeerAddress, t.m_strKey};
    if (m_setOffered.contains(offer)) {
        CancelTowardPeer(t);
        return;
    }
    // The peer has not heard of the offer yet: it waits in the held blocks of the first
    // queued file of its offer. The cancel follows the offer out; the offer itself passes to
    // the next file of it, and goes nowhere when none is left.
    CFileTransfer* next = nullptr;
    for (CFileTransfer* q : m_queueSends) {
        if (q != &t && q->m_nState == State::Held && q->m_strPeerAddress == t.m_strPeerAddress &&
            q->m_strKey == t.m_strKey) {
            next = q;
            break;
        }
    }
    if (next) {
        // Suppose A, B and C of one offer are queued and A holds the offer. Cancelling A leaves B
        // holding the offer and the cancel of A. Cancelling B next leaves C with the offer and the
        // cancels of A and B, in that order. Cancelling C finds no next file, so nothing is ever
        // sent.
        if (!t.m_listHeldBlocks.empty()) {
            for (auto& p : next->m_listHeldBlocks)
                t.m_listHeldBlocks.push_back(std::move(p));
            next->m_listHeldBlocks = std::move(t.m_listHeldBlocks);
        }
        // The holder need not be the file found above. If B is cancelled while A holds the offer,
        // this loop stops at A, whose list becomes the offer followed by the cancel of B.
        auto cancel = MakeCancel(t, kSenderCancelled);
        // The cancel goes right behind the offer, wherever that waits.
        for (CFileTransfer* q : m_queueSends) {
            if (q != &t && q->m_strPeerAddress == t.m_strPeerAddress && q->m_strKey == t.m_strKey &&
                !q->m_listHeldBlocks.empty()) {
                q->m_listHeldBlocks.push_back(std::move(cancel));
                break;
            }
        }
    }
    CancelLocally(t);
}

void CFileTransferController::CancelRow(int row)
{
    if (!CanCancel(row))
        return;
    CFileTransfer& t = *m_listRows[size_t(row)];
    if (t.m_nState == State::Held)
        CancelHeldSend(t);
    else
        CancelTowardPeer(t);
    Refresh();
}

int CFileTransferController::EndEverything(bool tellPeers)
{
    // Nothing starts while everything ends: a queued send would only be offered to be
    // cancelled at once.
    m_bEnding = true;
    int ended = 0;
    // Offers still being asked about belong to the window only once accepted; they end with
    // the session, not with the window.
    if (!tellPeers) {
        // Marking the files is enough, as nothing has been opened for them. AnyWaiting then turns
        // false, so the offer is not asked about, and an answer already being given comes to
        // nothing.
        for (const auto& offer : m_listPendingOffers) {
            for (auto& f : offer->files) {
                if (f && f->IsActive())
                    f->m_nState = State::Cancelled;
            }
        }
    }
    // The loop runs over a copy of the pointers, so it holds even if m_listRows changes meanwhile.
    // Only rows are counted in the result, not the files of unanswered offers marked above.
    for (CFileTransfer* t : std::vector<CFileTransfer*>(m_listRows)) {
        if (!t->IsActive())
            continue;
        ++ended;
        if (tellPeers && t->m_nState == State::Held)
            CancelHeldSend(*t);
        else if (tellPeers)
            CancelTowardPeer(*t);
        else
            CancelLocally(*t);
    }
    m_queueSends.clear();
    m_pRunningSend = nullptr;
    m_bEnding = false;
    return ended;
}

void CFileTransferController::CloseWindow()
{
    // Everything has to be ended before the lists go, since cancelling still uses the transfers.
    // m_listSending and m_listReceiving own them; the rows, the live list and the indexes hold
    // bare pointers and are emptied first. No pointer to a transfer may be kept across this call.
    // Unanswered offers stay.
    EndEverything(true);
    m_listRows.clear();
    m_listLive.clear();
    m_indexSending.clear();
    m_indexReceiving.clear();
    m_listSending.clear();
    m_listReceiving.clear();
    m_setOffered.clear();
    emit rowsCleared();
}

void CFileTransferController::ConnectionLost()
{
    // The peers cannot be told without a connection, so the transfers end on this side only.
    // Nothing is said when no row was active, even if unanswered offers ended.
    if (EndEverything(false) > 0)
        Say(FileTransferText::ConnectionLost());
    Refresh();
}

void CFileTransferController::SessionEnded()
{
    EndEverything(false);
    Refresh();
}

// --- Sending ---------------------------------------------------------------------------------

void CFileTransferController::CollectFolder(const QString& folder, const QString& namePrefix,
                                            QList<FoundFile>& files, QSet<QString>& seen)
{
    // Sockets, pipes and devices are not listed (opening a pipe would wait for a writer);
    // linked folders are not entered, so a loop of links ends.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = namePrefix + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // A linked file, unlike a linked folder, is taken like any other, with the size of the
            // file it points to.
            if (!entry.isSymLink())
                CollectFolder(entry.absoluteFilePath(), name, files, seen);
            continue;
        }
        const QString path = entry.absoluteFilePath();
        if (seen.contains(path) || entry.size() > std::numeric_limits<qint32>::max())
            continue;
        // Opened only to learn whether it can be read; the handle closes again at the end of the
        // pass. Inside a folder, unreadable and oversized files are left out without a warning,
        // while CollectFiles warns about files chosen directly.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        seen.insert(path);
        files.append({path, name, qint32(entry.size())});
    }
}

void CFileTransferController::CollectFiles(const QString& chosen, QList<FoundFile>& files,
                                           QSet<QString>& seen)
{
    // A folder's own name becomes the prefix of the names below it: choosing "photos" gives names
    // such as "photos/trip/a.jpg". A link to a folder is entered when it is chosen directly,
    // though not when it is met inside one.
    const QFileInfo info(chosen);
    const QString path = info.absoluteFilePath();
    if (info.isDir()) {
        CollectFolder(path, info.fileName(), files, seen);
        return;
    }
    if (seen.contains(path))
        return;
    QFile file(path);
    // isFile comes before open, because opening a pipe would wait for a writer.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        m_ui.ShowWarning(QString(), FileTransferText::CouldNotBeOpened(info.fileName()));
        return;
    }
    // Sizes travel as 32-bit counts.
    if (info.size() > std::numeric_limits<qint32>::max()) {
        m_ui.ShowWarning(QString(), FileTransferText::TooLarge(info.fileName()));
        return;
    }
    seen.insert(path);
    files.append({path, info.fileName(), qint32(info.size())});
}

void CFileTransferController::StartSending(const QString& email, const QString& nickname,
                                           const QStringList& paths)
{
    // All files of one call share a single key, and seen drops paths that were chosen twice or lie
    // in a chosen folder as well. The window opens even if no file could be collected.
    if (!m_session.IsSignedOn())
        return;
    const QString peer = AsciiLower(email);
    const QString key = MakeMessageId();
    QList<FoundFile> files;
    QSet<QString> seen;
    for (const QString& path : paths)
        CollectFiles(path, files, seen);

    if (!files.isEmpty()) {
        auto offer = MakePacket(peer, kOfferCommand, {});
        // Must follow the layout that Offer reads: the count, the key, then three parameters per
        // file. Two files make 2 + 2 * 3 = 8 parameters.
        offer->AddLongParam(qint32(files.size()));
        offer->AddStringParam(key);
        for (const FoundFile& f : std::as_const(files)) {
            offer->AddStringParam(f.path);
            offer->AddStringParam(f.name);
            offer->AddLongParam(f.size);
        }
        qCDebug(lcTransfer) << "offering" << files.size() << "files";
        // The first file carries the offer: it goes out when that file's turn comes.
        for (const FoundFile& f : std::as_const(files)) {
            // Moving the offer out leaves the pointer null, so only the first file gets it and the
            // later ones are added with none.
            AddSend(std::make_unique<CFileTransfer>(CFileTransfer::Sending, peer, nickname, key,
                                                    f.path, f.name, f.size),
                    offer ? std::move(offer) : nullptr);
        }
    }
    m_ui.ShowTransferWindow();
    Refresh();
}

void CFileTransferController::AddSend(std::unique_ptr<CFileTransfer> transfer,
                                      std::unique_ptr<Packet> offer)
{
    CFileTransfer* send = AddRow(std::move(transfer));
    if (offer)
        send->m_listHeldBlocks.push_back(std::move(offer));
    // The offer is already among the held blocks at this point, so StartTurn sends it when the
    // turn is free. Otherwise it waits there until StartNextSend reaches this file.
    if (!m_pRunningSend) {
        StartTurn(*send);
    } else {
        send->m_nState = State::Held;
        m_queueSends.push_back(send);
    }
}

void CFileTransferController::StartTurn(CFileTransfer& send)
{
    m_pRunningSend = &send;
    send.m_nState = State::Running;
    // These are the offer, if this file carries it, and any cancels queued behind it. They go out
    // before the file is opened, so that a cancel after a failed open names a transfer the peer
    // has been offered.
    for (const auto& p : send.m_listHeldBlocks)
        Post(*p);
    send.m_listHeldBlocks.clear();
    // The file is opened when its turn comes, so a large folder does not hold a descriptor
    // per file while it waits.
    if (!send.OpenForReading()) {
        Say(FileTransferText::ReadFailed(send.m_strSenderPath));
        CancelTowardPeer(send);
        return;
    }
    // What the receiver asked for while the send waited is answered now, in order: no block
    // ever leaves unasked.
    const std::vector<qint32> requests = std::move(send.m_listHeldRequests);
    send.m_listHeldRequests.clear();
    // The requests were moved to a local list because a failed SendBlock cancels the transfer,
    // which clears the member list. The state test then ends the loop.
    for (qint32 wanted : requests) {
        if (send.m_nState != State::Running)
            break;
        SendBlock(send, wanted);
    }
}

void CFileTransferController::StartNextSend()
{
    if (m_bStartingNext)
        return;
    m_bStartingNext = true;
    // A send that fails in StartTurn ends through EndOfTransfer, which calls this method again;
    // the nested call returns at once and this loop takes the next send. A long run of unreadable
    // files therefore does not nest deeper with each one. The loop stops as soon as a send keeps
    // the turn.
    while (!m_pRunningSend && !m_queueSends.empty()) {
        CFileTransfer* next = m_queueSends.front();
        m_queueSends.pop_front();
        if (next->m_nState == State::Held)
            StartTurn(*next);
    }
    m_bStartingNext = false;
}

// Answers one request with the next bytes of the file. With 1200 bytes missing and a block limit
// above that, a request for 5000 sends 1200, and a negative request sends an empty block. A read
// error tells the user and the peer and ends the send, which may already have started the next one
// on return.
void CFileTransferController::SendBlock(CFileTransfer& send, qint32 wanted)
{
    if (send.m_nStartTime == 0)
        send.m_nStartTime = Now();
    // Never more than a block, and never past the size offered, whatever is asked.
    const qint32 count =
        std::clamp<qint32>(wanted, 0, std::min(kBlockBytes, std::max(0, send.Missing())));
    QByteArray bytes;
    if (!send.Read(count, bytes)) {
        Say(FileTransferText::ReadFailed(send.m_strSenderPath));
        CancelTowardPeer(send);
        return;
    }
    // Counts what was really read. A file that has become shorter since it was offered gives a
    // short or empty block; the receiver stops the transfer at an empty one.
    send.m_nBytesDone += qint32(bytes.size());
    auto block =
        MakePacket(send.m_strPeerAddress, "NEWFILEBLOCK", {send.m_strSenderPath, send.m_strKey});
    block->AddParam("buffer", qint32(bytes.size()), bytes.constData());
    block->AddLongParam(qint32(bytes.size()));
    // The last block does not finish the send. It keeps the turn until the receiver confirms or
    // either side cancels.
    Post(*block);
}

void CFileTransferController::OnRequestFileBlock(const Packet& p)
{
    const BlockMessage in{p};
    CFileTransfer* send = FindSending(p.m_strFrom, in.Key(), in.Path());
    if (!send)
        return;
    // A receiver asks for the first block of each accepted file straight away, although only one
    // send runs here. Requests for held files are kept for StartTurn, up to kMaxHeldRequests, and
    // further ones are dropped. Requests for ended sends are ignored.
    if (send->m_nState == State::Held) {
        if (int(send->m_listHeldRequests.size()) < kMaxHeldRequests)
            send->m_listHeldRequests.push_back(in.Wanted());
    } else if (send->m_nState == State::Running) {
        SendBlock(*send, in.Wanted());
    }
    Refresh();
}

void CFileTransferController::OnConfirmSuccessfulTransfer(const Packet& p)
{
    const BlockMessage in{p};
    // A confirmation for a send that has already ended finds nothing. Finishing frees the turn, so
    // the next queued send starts within this call.
    if (CFileTransfer* send = FindActive(m_indexSending, {p.m_strFrom, in.Key(), in.Path()}))
        Finish(*send);
    Refresh();
}

// --- Receiving -------------------------------------------------------------------------------

void CFileTransferController::OnRequestFileTransfer(const Packet& p)
{
    const Offer in{p};
    const QString key = in.Key();
    if (in.Count() <= 0 || key.size() > kMaxKeyChars)
        return;
    const QString from = p.m_strFrom;
    // Two limits apply: Files() counts only files whose parameters are all there, and
    // kMaxOfferFiles caps that number. Files beyond the cap are not looked at further.
    const int files = std::min(in.Files(), kMaxOfferFiles);
    if (in.Files() > files)
        qCInfo(lcTransfer) << "offer of" << in.Files() << "files taken up to" << files;
    if (int(m_listPendingOffers.size()) >= kMaxWaitingOffers) {
        // Questions enough are waiting: the sender hears at once instead of waiting for ever.
        qCInfo(lcTransfer) << "offer declined:" << m_listPendingOffers.size() << "waiting";
        // Each file gets its own cancel, because the sender keeps each as a separate transfer with
        // its own path.
        for (int i = 0; i < files; ++i) {
            if (in.Path(i).size() <= kMaxPathChars)
                Post(*MakePacket(from, "CANCELFILETRANSFER",
                                 {key, in.Path(i), QString::fromLatin1(kReceiverCancelled)}));
        }
        return;
    }
    const auto contact = m_contacts.FindContact(from, QString());
    const QString nickname = contact ? contact->m_strNickname : QString();

    auto offer = std::make_unique<PendingOffer>();
    offer->from = from;
    offer->senderDisplay =
        contact ? nickname + QStringLiteral(" (") + from + QLatin1Char(')') : from;
    QSet<QString> paths;
    for (int i = 0; i < files; ++i) {
        // A repeated path is skipped without a cancel: the cancel would carry the same key and
        // path, and would end the transfer already known at the sender.
        const QString path = in.Path(i);
        // A path twice, or one already known, would be two transfers under one identity.
        if (path.size() > kMaxPathChars || paths.contains(path) || FindReceiving(from, key, path) ||
            FindPending({from, key, path}))
            continue;
        // Noted before the size and name are checked, so a refused path that appears twice is
        // refused with one cancel only.
        paths.insert(path);
        auto file = std::make_unique<CFileTransfer>(CFileTransfer::Receiving, from, nickname, key,
                                                    path, in.Name(i), in.Size(i));
        if (in.Size(i) < 0 || in.Name(i).size() > kMaxPathChars) {
            // No file has a negative size: it could never be asked for nor completed. A name
            // longer than a path can be is no name to save under.
            Post(*MakeCancel(*file, kReceiverCancelled));
            continue;
        }
        offer->files.push_back(std::move(file));
    }
    if (offer->files.empty())
        return;
    // The question waits until the packet is done: a handler never runs a modal loop, which
    // would hold up every packet behind it.
    m_listPendingOffers.push_back(std::move(offer));
    QMetaObject::invokeMethod(this, &CFileTransferController::AskOffers, Qt::QueuedConnection);
}

void CFileTransferController::AskOffers()
{
    // One question at a time, in the order the offers came; a later offer waits for its turn
    // while the user answers the first.
    if (m_bAskingOffers)
        return;
    m_bAskingOffers = true;
    const QPointer<CFileTransferController> self(this);
    // The offer stays at the front of the list while the user answers, so FindPending still finds
    // its files and a cancel from the sender takes effect. Offers arriving meanwhile are appended;
    // the reference stays good because the list holds pointers. The calls they post return at the
    // flag above, and this loop reaches them in turn.
    while (!m_listPendingOffers.empty()) {
        PendingOffer& offer = *m_listPendingOffers.front();
        // An offer whose every file was cancelled meanwhile is not asked about.
        if (offer.AnyWaiting())
            AnswerOffer(offer);
        if (!self)
            return;
        m_listPendingOffers.pop_front();
    }
    m_bAskingOffers = false;
    emit offersAnswered();
}

void CFileTransferController::AnswerOffer(PendingOffer& offer)
{
    const QPointer<CFileTransferController> self(this);
    const bool accepted = AcceptOffer(offer);
    if (!self)
        return;
    if (!accepted) {
        // Only files still waiting are declined. Those the sender cancelled, or that ended with
        // the session, need no answer.
        for (const auto& f : offer.files) {
            if (f->m_nState == State::Waiting)
                Post(*MakeCancel(*f, kReceiverCancelled));
        }
        return;
    }

    bool any = false;
    for (auto& f : offer.files) {
        // A file its sender cancelled while the questions were up is left out.
        if (f->m_nState != State::Waiting)
            continue;
        const bool opened = CreateReceiptFile(*f);
        if (!self)
            return;
        // A file that could not be created, or was cancelled during the dialogs, still becomes a
        // row, so the user sees how it ended. The move leaves a null entry in the offer.
        CFileTransfer* receipt = AddRow(std::move(f));
        any = true;
        if (opened && receipt->m_nState == State::Waiting) {
            receipt->m_nState = State::Running;
            // All accepted files ask for their first block now, and the sender answers them as
            // their turns come. An empty file has nothing missing and is confirmed at once.
            RequestNextBlock(*receipt);
        }
    }
    if (any)
        m_ui.ShowTransferWindow();
    Refresh();
}

bool CFileTransferController::AcceptOffer(PendingOffer& offer)
{
    const bool one = offer.files.size() == 1;
    const QString question =
        one ? FileTransferText::OneFileQuestion(offer.senderDisplay,
                                                offer.files.front()->m_strLocalName)
            : FileTransferText::SeveralFilesQuestion(offer.senderDisplay, int(offer.files.size()));
    // The same id is used to clear the notice once the question is answered, whatever the answer
    // is.
    const QString noticeId = MakeMessageId();
    m_ui.NoteFileOffer(noticeId);
    emit offerArrived(offer.from, offer.files.front()->m_strLocalName);
    PlayEventSound(m_sounds, SoundEvent::FileTransfer, m_settings);
    const QPointer<CFileTransferController> self(this);
    const bool ok = m_ui.AskAcceptOffer(question);
    if (!self)
        return false;
    m_ui.ClearFileOffer(noticeId);
    if (!ok || !offer.AnyWaiting())
        return false;

    QString proposed = one ? FileTransferRules::LastComponent(FileTransferRules::SafeRelativeName(
                                 offer.files.front()->m_strLocalName))
                           : FileTransferText::SaveAllFilesHere();
    if (proposed.isEmpty())
        proposed = FileTransferText::UnnamedFile();
    const QString chosen =
        m_ui.ChooseSavePath(m_settings.Get(SettingKey::FileTransferDir), proposed, one);
    // self has to be tested first: the offer belongs to the controller, so it must not be read
    // once the controller is gone.
    if (!self || chosen.isEmpty() || !offer.AnyWaiting())
        return false;
    const QString folder = FileTransferRules::FolderOf(chosen);
    m_settings.Set(SettingKey::FileTransferDir, folder);

    // Two files of one offer, or a file and one being received, never share a path: their
    // blocks would be written over each other.
    QSet<QString> taken;
    // Paths are cleaned before they are compared, so "in//a.txt" and "in/a.txt" count as one.
    // Receipts that have ended no longer reserve their paths.
    for (const auto& r : m_listReceiving) {
        if (r->IsActive())
            taken.insert(QDir::cleanPath(r->m_strLocalName));
    }
    for (auto& f : offer.files) {
        QString local = chosen;
        if (!one) {
            QString name = FileTransferRules::SafeRelativeName(f->m_strLocalName);
            if (name.isEmpty())
                name = FileTransferText::UnnamedFile();
            local = folder + QLatin1Char('/') + name;
        }
        local = FileTransferRules::UnusedPath(
            QDir::cleanPath(local), [&taken](const QString& path) { return taken.contains(path); });
        // Entered before the next file is handled, so two files of the offer with the same name
        // see each other.
        taken.insert(local);
        f->m_strLocalName = local;
    }
    return true;
}

bool CFileTransferController::CreateReceiptFile(CFileTransfer& receipt)
{
    const QPointer<CFileTransferController> self(this);
    // Repeats until the file is created, the user gives up, or the transfer ends. After each
    // dialog self is tested before receipt, which belongs to the controller. If the state has
    // changed, no cancel is posted, as the transfer has already been ended elsewhere.
    while (!receipt.CreateForWriting()) {
        m_ui.ShowWarning(FileTransferText::ErrorCaption(),
                         FileTransferText::WriteFailed(receipt.m_strLocalName));
        if (!self || receipt.m_nState != State::Waiting)
            return false;
        const QString chosen = m_ui.ChooseSavePath(m_settings.Get(SettingKey::FileTransferDir),
                                                   receipt.m_strLocalName, true);
        if (!self || receipt.m_nState != State::Waiting)
            return false;
        if (chosen.isEmpty()) {
            // Left waiting, the file would hold up every later send of its sender.
            Post(*MakeCancel(receipt, kReceiverCancelled));
            receipt.m_nState = State::Cancelled;
            return false;
        }
        m_settings.Set(SettingKey::FileTransferDir, FileTransferRules::FolderOf(chosen));
        receipt.m_strLocalName = chosen;
    }
    return true;
}

void CFileTransferController::RequestNextBlock(CFileTransfer& receipt)
{
    if (receipt.m_nState != State::Running)
        return;
    // Reached after the last block, or at once for an empty file. The confirmation is what lets
    // the sender finish and start its next file.
    if (receipt.Missing() <= 0) {
        Post(*MakePacket(receipt.m_strPeerAddress, "CONFIRMSUCCESSFULTRANSFER",
                         {receipt.m_strSenderPath, receipt.m_strKey}));
        Finish(receipt);
        return;
    }
    // One request is open at a time, and OnNewFileBlock comes back here after storing the answer.
    // A file of two and a half blocks is asked for as one block, one block and half a block, and
    // is then confirmed. The size is remembered as the limit for the answer.
    receipt.m_nRequested = std::min(kBlockBytes, receipt.Missing());
    auto request = MakePacket(receipt.m_strPeerAddress, "REQUESTFILEBLOCK",
                              {receipt.m_strSenderPath, receipt.m_strKey});
    request->AddLongParam(receipt.m_nRequested);
    Post(*request);
}

void CFileTransferController::ProtocolError(CFileTransfer& receipt, const QString& text)
{
    qCInfo(lcTransfer) << "transfer stopped: the sender broke the block rule";
    // The receipt is still running at this point, so cancelling it also removes the part already
    // written.
    Say(text);
    CancelTowardPeer(receipt);
}

void CFileTransferController::OnNewFileBlock(const Packet& p)
{
    const BlockMessage in{p};
    CFileTransfer* receipt = FindReceiving(p.m_strFrom, in.Key(), in.Path());
    if (!receipt || receipt->m_nState != State::Running || !in.HasBytes())
        return;
    if (receipt->m_nStartTime == 0)
        receipt->m_nStartTime = Now();
    // The bytes the parameter holds count; the number beside them is not trusted.
    const QByteArray& bytes = in.Bytes();
    const QString name = FileTransferRules::LastComponent(receipt->m_strLocalName);
    // Both limits are checked before anything is written, so the file never grows past the offered
    // size and m_nBytesDone cannot pass m_nSize.
    if (bytes.size() > receipt->m_nRequested || bytes.size() > receipt->Missing()) {
        ProtocolError(*receipt, FileTransferText::SentTooMuch(p.m_strFrom, name));
    } else if (bytes.isEmpty()) {
        // Asking again would only bring another empty block.
        ProtocolError(*receipt, FileTransferText::EndedEarly(p.m_strFrom, name));
    } else if (!receipt->Append(bytes)) {
        Say(FileTransferText::WriteStopped(receipt->m_strLocalName));
        CancelTowardPeer(*receipt);
    } else {
        // Raised only after Append succeeded, so the count matches the file. A short block is
        // accepted: after 400 of 1000 bytes the next request covers the rest, and the sender reads
        // on from where it stopped.
        receipt->m_nBytesDone += qint32(bytes.size());
        RequestNextBlock(*receipt);
    }
    Refresh();
}

// --- Cancels ---------------------------------------------------------------------------------

void CFileTransferController::OnCancelFileTransfer(const Packet& p)
{
    const CancelMessage in{p};
    const TransferId id{p.m_strFrom, in.Key(), in.Path()};
    // The file may be a row already or still part of an unanswered offer, so both places are
    // searched. In an offer, the changed state is what the open question notices when it returns.
    CFileTransfer* receipt = FindActive(m_indexReceiving, id);
    if (!receipt)
        receipt = FindPending(id);
    CFileTransfer* send = FindActive(m_indexSending, id);
    // This reason ends both the send and the receipt under the id. For any other reason only one
    // ends, the send if both exist.
    if (in.Reason() == QLatin1String(kServerCancelled)) {
        if (send)
            CancelLocally(*send);
        if (receipt)
            CancelLocally(*receipt);
        if (send || receipt)
            Say(FileTransferText::ServerCancelled());
    } else if (CFileTransfer* t = send ? send : receipt) {
        // Ended on this side only: the cancel came from the peer, so none is posted back.
        CancelLocally(*t);
        Say(FileTransferText::PeerCancelled(p.m_strFrom));
    }
    Refresh();
}
