#pragma once

// The file transfers the server relays, held in memory while they run. A transfer is one file
// of an offer, known by (sender, receiver, key, sender path). The receiver pulls a file block
// by block; the table gives the sender credit for one block per request (plus the one block a
// client reads ahead for a queued send), so blocks nobody asked for are not relayed, a receiver
// that stops reading stops the flow, and what is relayed but not yet answered stays bounded per
// receiver. Nothing here touches a socket: the handlers act on the verdicts.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

struct CTransferId
{
    QString m_strSender;
    QString m_strReceiver;
    QString m_strKey;
    QString m_strPath;

    friend bool operator==(const CTransferId&, const CTransferId&) = default;
};
size_t qHash(const CTransferId& id, size_t seed = 0) noexcept;

struct CTransferLimits
{
    // The receiver asks for at most this many bytes at a time.
    static constexpr qint32 kBlockBytes = 50000;

    int m_nMaxTotal = 10000;  // files in flight on the whole server
    int m_nMaxPerUser = 500;  // files in flight that one user sends or receives
    int m_nMaxKeyChars = 256; // longer keys or paths are not taken into the table
    int m_nMaxPathChars = 4096;
    qint32 m_nMaxBlockBytes = kBlockBytes + 1024;
    int m_nMaxCredit = 4;                           // blocks a receiver may ask ahead
    qint64 m_nMaxUnansweredBytes = 4 * 1024 * 1024; // relayed to one receiver, not yet answered
};

class CTransferTable
{
public:
    enum class Verdict
    {
        Relay, // pass the message on
        Drop,  // not part of a transfer in flight, or out of turn: ignore it
        End,   // the transfer broke a limit: end it and tell both ends
    };

    explicit CTransferTable(CTransferLimits limits = {}) : m_limits(limits) {}

    const CTransferLimits& Limits() const { return m_limits; }

    // Takes in every file of one offer, or none when a limit would be passed. A file already in
    // flight under the same identity is kept as it is.
    bool Offer(const QString& sender, const QString& receiver, const QString& key,
               const QStringList& paths);
    // REQUESTFILEBLOCK from the receiver.
    Verdict Request(const CTransferId& id);
    // NEWFILEBLOCK from the sender, carrying this many bytes.
    Verdict Block(const CTransferId& id, qint64 bytes);
    // The transfer is over (confirmed or cancelled); false when it was not in flight.
    bool End(const CTransferId& id);
    // Removes and returns every transfer the user sends or receives.
    QList<CTransferId> Depart(const QString& user);

    bool Contains(const CTransferId& id) const { return m_map.contains(id); }
    int Count() const { return int(m_map.size()); }
    int CountFor(const QString& user) const;
    qint64 UnansweredBytes(const QString& receiver) const
    {
        return m_mapUnanswered.value(receiver);
    }

private:
    struct Entry
    {
        int m_nCredit = 1;                   // the read-ahead block of a queued send
        std::deque<qint32> m_listUnanswered; // sizes of relayed blocks not yet answered
    };
    void Answered(const CTransferId& id, Entry& entry);
    void Remove(const CTransferId& id);

    CTransferLimits m_limits;
    QHash<CTransferId, Entry> m_map;
    QHash<QString, QList<CTransferId>> m_mapByUser; // both ends list the transfer
    QHash<QString, qint64> m_mapUnanswered;         // receiver -> bytes
};
