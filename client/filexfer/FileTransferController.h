#pragma once

// The file transfers of a session: the handlers of the five transfer words, starting a send,
// the one-send-at-a-time queue, every cancel, and the rows the transfer window shows. It owns
// every CFileTransfer; the window is a view over Row(). It reaches the session through its
// link and the screen through IFileTransferUi, which the widget layer implements and tests
// record.
//
// The window's user closes it: CloseWindow() cancels every transfer (peers are told) and
// forgets them all, so the next transfer starts an empty list.

#include "filexfer/FileTransfer.h"
#include "session/SessionLink.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CContactList;
class CSettingsStore;
class ISessionClock;
class ISoundPlayer;
class Packet;

// The transfers' questions, boxes and window. The questions and boxes are modal: incoming
// commands keep flowing while they are up.
class IFileTransferUi
{
public:
    virtual ~IFileTransferUi() = default;
    // Makes the transfer window if there is none, and shows it.
    virtual void ShowTransferWindow() = 0;
    // The offer's question in the alert dialog (caption "File Transfer"); true on OK.
    virtual bool AskAcceptOffer(const QString& question) = 0;
    // The save dialog starting in folder with a proposed name; the chosen path, or empty when
    // cancelled. askOverwrite: an existing file is confirmed first.
    virtual QString ChooseSavePath(const QString& folder, const QString& proposedName,
                                   bool askOverwrite) = 0;
    // A warning box; an empty caption is the application's title.
    virtual void ShowWarning(const QString& caption, const QString& text) = 0;
    // A message box with the application's title and an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The notification icon blinks while an offer waits for its answer.
    virtual void NoteFileOffer(const QString& id) = 0;
    virtual void ClearFileOffer(const QString& id) = 0;
};

class CFileTransferController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ISessionLink& session;
        IFileTransferUi& ui;
        const CContactList& contacts; // nicknames of senders
        const CSettingsStore& settings;
        ISoundPlayer& sounds;
        const ISessionClock& clock;
    };

    // The reasons a cancel carries on the wire.
    static constexpr const char* kSenderCancelled = "Sender cancelled";
    static constexpr const char* kReceiverCancelled = "Receiver cancelled";
    static constexpr const char* kServerCancelled = "SERVER CANCELLED";
    // Block requests a held send keeps for its turn; a receiver asks once per file.
    static constexpr int kMaxHeldRequests = 4;
    // What an offer may hold. Files beyond the first 500 (the server's own bound on the files
    // one user has in flight) are not taken; a key over 256 characters (the server's bound)
    // drops the offer; a name over 4 096 characters leaves its file out (cancelled), a path
    // that long leaves it out unanswered (the server takes no such path).
    static constexpr int kMaxOfferFiles = 500;
    static constexpr qsizetype kMaxKeyChars = 256;
    static constexpr qsizetype kMaxPathChars = 4096;
    // Offers waiting for their question at once; a further offer is cancelled back at once.
    static constexpr int kMaxWaitingOffers = 20;

    explicit CFileTransferController(Services services, QObject* parent = nullptr);
    ~CFileTransferController() override;

    // Offers the files and folders to a contact (the row menu's "Send File", files dropped on
    // a row). The caller has checked that the contact is online and is not the user.
    void StartSending(const QString& email, const QString& nickname, const QStringList& paths);

    // --- The window ---------------------------------------------------------------------------
    int RowCount() const { return int(m_listRows.size()); }
    const CFileTransfer& Row(int row) const { return *m_listRows[size_t(row)]; }
    // Column 0 and column 1 of a row.
    QString PeerText(int row) const;
    QString FileNameText(int row) const;
    // The menu's "Cancel File Transfer" is enabled for a waiting, running or held transfer.
    bool CanCancel(int row) const;
    // The menu's "Cancel File Transfer".
    void CancelRow(int row);
    // Offers whose question is still to be answered.
    bool HasPendingOffers() const { return !m_listPendingOffers.empty(); }
    // The user closed the window: every transfer is cancelled and forgotten.
    void CloseWindow();

    // Transfers by (peer, key, sender path); null when none.
    CFileTransfer* FindSending(const QString& peer, const QString& key, const QString& path) const;
    CFileTransfer* FindReceiving(const QString& peer, const QString& key,
                                 const QString& path) const;

Q_SIGNALS:
    void rowAdded(int row);
    // Columns 2 to 5 of these rows changed.
    void rowsChanged(const QList<int>& rows);
    // Every row is gone (the window was closed).
    void rowsCleared();
    // An offer's question is coming up (its first file's name); every offer has been answered.
    void offerArrived(const QString& from, const QString& fileName);
    void offersAnswered();

private:
    struct TransferId
    {
        QString peer;
        QString key;
        QString path;
        friend bool operator==(const TransferId&, const TransferId&) = default;
        friend size_t qHash(const TransferId& id, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, id.peer, id.key, id.path);
        }
    };
    using Index = QHash<TransferId, CFileTransfer*>;
    struct PendingOffer;

    void InstallHandlers();
    // The connection was lost or the session ended: the server has ended every transfer of
    // this user, so they end here too, without a word to the peers.
    void ConnectionLost();
    void SessionEnded();
    void OnRequestFileTransfer(const Packet& p);
    void OnRequestFileBlock(const Packet& p);
    void OnNewFileBlock(const Packet& p);
    void OnConfirmSuccessfulTransfer(const Packet& p);
    void OnCancelFileTransfer(const Packet& p);

    // Sending.
    struct FoundFile
    {
        QString path;
        QString name;
        qint32 size = 0;
    };
    void CollectFiles(const QString& path, QList<FoundFile>& files, QSet<QString>& seen);
    void CollectFolder(const QString& folder, const QString& namePrefix, QList<FoundFile>& files,
                       QSet<QString>& seen);
    void AddSend(std::unique_ptr<CFileTransfer> transfer, std::unique_ptr<Packet> offer);
    void StartTurn(CFileTransfer& send);
    void StartNextSend();
    void SendBlock(CFileTransfer& send, qint32 wanted);
    void CancelHeldSend(CFileTransfer& send);

    // Receiving.
    void AskOffers();
    void AnswerOffer(PendingOffer& offer);
    bool AcceptOffer(PendingOffer& offer);
    bool CreateReceiptFile(CFileTransfer& receipt);
    void RequestNextBlock(CFileTransfer& receipt);
    void ProtocolError(CFileTransfer& receipt, const QString& text);

    // Both.
    CFileTransfer* AddRow(std::unique_ptr<CFileTransfer> transfer);
    CFileTransfer* FindActive(const Index& index, const TransferId& id) const;
    CFileTransfer* FindPending(const TransferId& id) const;
    void Finish(CFileTransfer& transfer);
    void CancelLocally(CFileTransfer& transfer);
    void CancelTowardPeer(CFileTransfer& transfer);
    void EndOfTransfer(CFileTransfer& transfer);
    // The number of transfers that were still under way.
    int EndEverything(bool tellPeers);
    void Post(const Packet& packet);
    std::unique_ptr<Packet> MakeCancel(const CFileTransfer& transfer, const char* reason) const;
    void Refresh();
    // A box with the application's title, opened from the event loop.
    void Say(const QString& text);
    void ShowMessages();
    qint64 Now() const;

    ISessionLink& m_session;
    IFileTransferUi& m_ui;
    const CContactList& m_contacts;
    const CSettingsStore& m_settings;
    ISoundPlayer& m_sounds;
    const ISessionClock& m_clock;

    std::vector<std::unique_ptr<CFileTransfer>> m_listSending;
    std::vector<std::unique_ptr<CFileTransfer>> m_listReceiving;
    Index m_indexSending;
    Index m_indexReceiving;
    std::vector<CFileTransfer*> m_listRows;
    std::deque<CFileTransfer*> m_queueSends; // held sends in their order, not owned
    CFileTransfer* m_pRunningSend = nullptr;
    bool m_bStartingNext = false;
    bool m_bEnding = false;
    // Offers not yet answered, in arrival order; the first may have its question up. Their
    // files are not rows yet, but cancels find them.
    std::deque<std::unique_ptr<PendingOffer>> m_listPendingOffers;
    bool m_bAskingOffers = false;
    // (peer, key) of every offer that went out: the peer knows its files.
    QSet<QPair<QString, QString>> m_setOffered;
    // Transfers whose texts may still change.
    std::vector<CFileTransfer*> m_listLive;
    QStringList m_listMessages;
    QString m_strShowing;
    bool m_bMessagesQueued = false;
    bool m_bShowingMessage = false;
};
