/*
 * Keeps unopened messages in arrival order, next to a set of keys for those already handed out.
 * Additions pass through a check against both, and the two take methods move a record's key into
 * the set as the record leaves. Only clearing empties that set, after which the same message can
 * be held again.
 */
#include "messaging/HeldMessages.h"

#include "messaging/ComposerRules.h"

#include <algorithm>

QString CHeldMessages::KeyOf(const CMessageRecord& record)
{
    // Ids are the sender's clock and a small random number, so they are unique per sender;
    // the text keeps apart messages that arrive without an id.
    return record.m_strFrom.toLower() + QLatin1Char('\n') + record.MessageId() + QLatin1Char('\n') +
           record.MessageText();
}

bool CHeldMessages::Knows(const QString& key) const
{
    if (m_handedOut.contains(key)) {
        return true;
    }
    return std::any_of(m_records.begin(), m_records.end(),
                       [&key](const auto& held) { return KeyOf(*held) == key; });
}

bool CHeldMessages::Add(std::unique_ptr<CMessageRecord> record)
{
    if (!record || Knows(KeyOf(*record))) {
        return false;
    }
    m_records.push_back(std::move(record));
    return true;
}

QStringList CHeldMessages::Merge(RecordList records)
{
    QStringList senders;
    for (auto& record : records) {
        // The sender is copied first because the move leaves record null. A null record gives an
        // empty sender, but Add refuses it, so it is not listed.
        const QString from = record ? record->m_strFrom : QString();
        if (Add(std::move(record)) && !senders.contains(from, Qt::CaseInsensitive)) {
            senders.append(from);
        }
    }
    return senders;
}

CHeldMessages::RecordList CHeldMessages::TakeFrom(const QString& email, int nAtMost)
{
    RecordList taken;
    RecordList kept;
    for (auto& record : m_records) {
        // Once nAtMost records are taken, later matches fall through to kept in their old order.
        // Zero or less takes nothing.
        if (int(taken.size()) < nAtMost && SameAddress(record->m_strFrom, email)) {
            // The key is read from the record, so it must be stored before the move.
            m_handedOut.insert(KeyOf(*record));
            taken.push_back(std::move(record));
        } else {
            kept.push_back(std::move(record));
        }
    }
    m_records = std::move(kept);
    return taken;
}

CHeldMessages::RecordList CHeldMessages::TakeAll()
{
    for (const auto& record : m_records) {
        m_handedOut.insert(KeyOf(*record));
    }
    RecordList taken = std::move(m_records);
    m_records.clear();
    return taken;
}

void CHeldMessages::Clear()
{
    m_records.clear();
    m_handedOut.clear();
}

bool CHeldMessages::HoldsFrom(const QString& email) const
{
    return std::any_of(m_records.begin(), m_records.end(),
                       [&email](const auto& held) { return SameAddress(held->m_strFrom, email); });
}
