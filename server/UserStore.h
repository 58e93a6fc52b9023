#pragma once

// Everything the server keeps about its users, on top of CDatabase. All addresses passed in
// are already lower case; texts are stored as they came.

#include "Database.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

struct CUserRecord
{
    qint64 m_nId = -1;
    QString m_strEmail;
    QString m_strNickname;
    QString m_strPasswordHash;
    qint32 m_nAge = 0;
    QString m_strCity, m_strState, m_strCountry, m_strCompany;
    QString m_strFirstName, m_strLastName, m_strGender, m_strHomePage, m_strComment;
    QString m_strAwayMessage, m_strPersonalMessage, m_strLastIp;
    qint64 m_nLastOn = 0, m_nLastOff = 0;
};

struct CStoredMessage
{
    qint64 m_nRow = 0;
    QString m_strSender, m_strRecipient;
    qint64 m_nSentAt = 0;
    qint32 m_nState = 0;
    QByteArray m_baBody; // wire form of the MESSAGE as delivered
};

struct CFoundUser
{
    QString m_strEmail, m_strNickname, m_strFirstName, m_strLastName;
};

using CNamedLong = QPair<QString, qint32>;
using CNamedText = QPair<QString, QString>;

class CUserStore : private IWriteBatch
{
public:
    explicit CUserStore(CDatabase& db);
    ~CUserStore() override;
    CUserStore(const CUserStore&) = delete;
    CUserStore& operator=(const CUserStore&) = delete;

    // Accounts
    std::optional<CUserRecord> FindUser(const QString& email);
    qint64 UserId(const QString& email);
    QString Nickname(const QString& email);         // empty when not registered
    bool CreateUser(CUserRecord& user, qint64 now); // false when the address is taken
    void UpdateProfile(const CUserRecord& user);
    void SetPasswordHash(qint64 userId, const QString& hash);
    void SetSignedOn(qint64 userId, qint64 now, const QString& ip);
    void SetSignedOff(qint64 userId, qint64 now);

    // Preferences
    QList<CNamedLong> LongPrefs(qint64 userId);
    QList<CNamedText> StringPrefs(qint64 userId);
    std::optional<qint32> LongPref(qint64 userId, const QString& name);
    void SetLongPref(qint64 userId, const QString& name, qint32 value);
    void SetStringPref(qint64 userId, const QString& name, const QString& value);
    int PrefCount(qint64 userId);
    bool HasPref(qint64 userId, bool isLong, const QString& name);

    // Contact groups
    QList<QPair<QString, bool>> GroupNames(qint64 userId);
    // The (e-mail, nickname) pairs of a group, in the order they were added.
    QList<CNamedText> GroupMembers(qint64 userId, const QString& group);
    void AddGroup(qint64 userId, const QString& group, bool expanded);
    void DeleteGroup(qint64 userId, const QString& group);
    void SetGroupExpanded(qint64 userId, const QString& group, bool expanded);
    void AddName(qint64 userId, const QString& email, const QString& nickname,
                 const QString& group);
    void DeleteName(qint64 userId, const QString& email, const QString& group);
    void ChangeName(qint64 userId, const QString& email, const QString& nickname,
                    const QString& group);
    QStringList Watchers(const QString& email); // owners who have the address in a group
    bool HasContact(qint64 userId, const QString& email);

    // Block list
    QStringList BlockList(qint64 userId);
    void AddBlock(qint64 userId, const QString& email);
    void DeleteBlock(qint64 userId, const QString& email);
    bool IsBlocked(const QString& owner, const QString& email); // owner blocks email

    // Messages and the log. Inside a turn a stored message is held in memory and written with
    // the turn's other messages just before its commit; reads that must see it write it
    // first. delivered: the recipient has it already and sends no receipt (a message to
    // oneself). Returns the message's row. Throws when either address is not registered.
    qint64 StoreMessage(const QString& sender, const QString& recipient, const QString& msgid,
                        qint64 sentAt, const QByteArray& body, bool delivered = false);
    QList<CStoredMessage> Waiting(const QString& recipient);
    // The waiting messages after a row, oldest first, at most limit of them.
    QList<CStoredMessage> WaitingPage(const QString& recipient, qint64 afterRow, int limit);
    // How many messages wait for the recipient, and their bytes.
    QPair<qint64, qint64> MailboxUsage(const QString& recipient);
    QList<CStoredMessage> PendingReceipts(const QString& sender);
    void ClearPendingReceipts(const QString& sender);
    QList<CStoredMessage> Undelivered(const QString& sender);
    // Raises the state of the message (never lowers it) and ends its wait; marks the receipt
    // for the sender's next sign-on when the sender is not there to be told. Returns whether
    // a stored message matched.
    bool Acknowledge(const QString& sender, const QString& recipient, const QString& msgid,
                     qint32 state, bool senderOnline);
    // A page of the user's log, newest first, with rows below beforeRow (0: from the newest).
    // key is "all" or a contact's address.
    QList<CStoredMessage> LogPage(const QString& email, const QString& key, qint64 beforeRow,
                                  int limit);
    void RemoveLogEntry(const QString& owner, const QString& to, const QString& from,
                        const QString& msgid);

    // Directory. A search that would take longer than budgetMs (0: no bound) is stopped and
    // gives nothing.
    std::optional<QList<CFoundUser>> Find(const QString& email, const QString& nickname,
                                          const QString& first, const QString& last, int limit,
                                          int budgetMs = 0);

    void AddInvitation(qint64 userId, const QString& email, qint64 now);

    // Log pruning: looks at up to limit of the oldest messages and deletes those sent before
    // cutoff that nobody waits for (offline messages and pending receipts are kept however
    // old). True when older messages may remain for another pass.
    bool PruneLog(qint64 cutoff, int limit);

private:
    struct PendingMessage
    {
        qint64 m_nId;
        qint64 m_nSender, m_nRecipient;
        QString m_strMsgId;
        qint64 m_nSentAt;
        bool m_bDelivered;
        QByteArray m_baBody;
    };

    // IWriteBatch
    Mark BatchMark() const override { return {m_listPending.size(), m_nWritten}; }
    void UndoBatch(const Mark& mark) override;
    void WriteBatch() override;
    void EndBatch(bool committed) override;

    qint64 CachedUserId(const QString& email);
    qint64 NextMessageId();
    void InsertMessages(const PendingMessage* rows, size_t count);

    CDatabase& m_db;
    // Addresses of registered users never change their id; cleared on every rollback, since
    // a rolled-back registration may have been looked up meanwhile.
    QHash<QString, qint64> m_mapUserIds;
    std::vector<PendingMessage> m_listPending;
    size_t m_nWritten = 0; // leading rows of m_listPending already in SQL
    static constexpr qint64 kMessageIdBlock = 64; // the step of the shared id sequence
    qint64 m_nNextMessageId = 0;
    qint64 m_nIdBlockEnd = 0; // ids below this are this server's to give
    qint64 m_nPruneCursor = 0; // rows below this were looked at by the last pruning pass
};

// The preferences of a new account: the values the client assumes until the server's lists
// arrive.
const QList<CNamedLong>& DefaultLongPrefs();
const QList<CNamedText>& DefaultStringPrefs();
