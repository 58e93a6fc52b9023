/*
 * Keeps which transfers are in flight, how many blocks each may still send and how many bytes each
 * receiver has yet to answer. An offer creates entries with one credit; a request settles the
 * oldest unanswered block and adds a credit, and a block spends one and records its size. The
 * transfer map, the per-user lists and the per-receiver totals describe the same transfers, so
 * they have to change together; Remove is the one way out for an entry.
 */
#include "TransferTable.h"

#include <QSet>

size_t qHash(const CTransferId& id, size_t seed) noexcept
{
    return qHashMulti(seed, id.m_strSender, id.m_strReceiver, id.m_strKey, id.m_strPath);
}

int CTransferTable::CountFor(const QString& user) const
{
    const auto it = m_mapByUser.constFind(user);
    return it == m_mapByUser.constEnd() ? 0 : int(it->size());
}

bool CTransferTable::Offer(const QString& sender, const QString& receiver, const QString& key,
                           const QStringList& paths)
{
    if (key.size() > m_limits.m_nMaxKeyChars)
        return false;
    QList<CTransferId> fresh;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (path.size() > m_limits.m_nMaxPathChars)
            return false;
        if (seen.contains(path))
            continue;
        seen.insert(path);
        if (seen.size() > m_limits.m_nMaxPerUser)
            return false; // cannot fit, whatever is in flight already
        CTransferId id{sender, receiver, key, path};
        if (!m_map.contains(id))
            fresh.append(std::move(id));
    }
    // Nothing has been inserted yet, so a refusal leaves the table as it was. Only new files
    // count: with 498 in flight and a limit of 500, three paths of which one is already known
    // still fit.
    const qsizetype n = fresh.size();
    if (Count() + n > m_limits.m_nMaxTotal || CountFor(sender) + n > m_limits.m_nMaxPerUser ||
        CountFor(receiver) + n > m_limits.m_nMaxPerUser)
        return false;
    for (const CTransferId& id : std::as_const(fresh)) {
        m_map.insert(id, Entry{});
        m_mapByUser[sender].append(id);
        m_mapByUser[receiver].append(id);
    }
    return true;
}

void CTransferTable::Answered(const CTransferId& id, Entry& entry)
{
    // The receiver speaks about a file only after it has taken the oldest block it was sent.
    if (entry.m_listUnanswered.empty())
        return;
    qint64& total = m_mapUnanswered[id.m_strReceiver];
    total -= entry.m_listUnanswered.front();
    entry.m_listUnanswered.pop_front();
    // A total that reaches zero is removed, so the map holds only receivers that still owe an
    // answer.
    if (total <= 0)
        m_mapUnanswered.remove(id.m_strReceiver);
}

CTransferTable::Verdict CTransferTable::Request(const CTransferId& id)
{
    const auto it = m_map.find(id);
    if (it == m_map.end())
        return Verdict::Drop;
    // Settled before the credit check, so even a request that is then dropped releases its block.
    Answered(id, *it);
    if (it->m_nCredit >= m_limits.m_nMaxCredit)
        return Verdict::Drop; // asks far ahead of what it has taken
    ++it->m_nCredit;
    return Verdict::Relay;
}

CTransferTable::Verdict CTransferTable::Block(const CTransferId& id, qint64 bytes)
{
    const auto it = m_map.find(id);
    if (it == m_map.end())
        return Verdict::Drop;
    if (bytes > m_limits.m_nMaxBlockBytes)
        return Verdict::End;
    if (it->m_nCredit <= 0)
        return Verdict::Drop; // nobody asked for it
    // The total spans all transfers to this receiver. With 4194304 bytes allowed, 83 blocks of
    // 50000 fit and the 84th ends its transfer.
    if (UnansweredBytes(id.m_strReceiver) + bytes > m_limits.m_nMaxUnansweredBytes)
        return Verdict::End;
    --it->m_nCredit;
    it->m_listUnanswered.push_back(qint32(bytes));
    m_mapUnanswered[id.m_strReceiver] += bytes;
    return Verdict::Relay;
}

void CTransferTable::Remove(const CTransferId& id)
{
    const auto it = m_map.find(id);
    if (it == m_map.end())
        return;
    // What the ended transfer still had unanswered is taken off the receiver's total; otherwise it
    // would count against the receiver's other files.
    qint64 unanswered = 0;
    for (qint32 size : it->m_listUnanswered)
        unanswered += size;
    if (unanswered > 0) {
        qint64& total = m_mapUnanswered[id.m_strReceiver];
        total -= unanswered;
        if (total <= 0)
            m_mapUnanswered.remove(id.m_strReceiver);
    }
    m_map.erase(it);
    for (const QString& user : {id.m_strSender, id.m_strReceiver}) {
        const auto list = m_mapByUser.find(user);
        if (list == m_mapByUser.end())
            continue;
        list->removeOne(id);
        if (list->isEmpty())
            m_mapByUser.erase(list);
    }
}

bool CTransferTable::End(const CTransferId& id)
{
    if (!m_map.contains(id))
        return false;
    Remove(id);
    return true;
}

QList<CTransferId> CTransferTable::Depart(const QString& user)
{
    // This has to be a copy, since Remove edits the user's list and erases it when it runs empty.
    const QList<CTransferId> ids = m_mapByUser.value(user);
    for (const CTransferId& id : ids)
        Remove(id);
    return ids;
}
