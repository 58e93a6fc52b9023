#pragma once

// The messages the client holds until the user opens them: those that arrive while "Popup
// Messages" is off, and the offline messages the server sends at sign-on. The server sends
// its offline messages again after every batch of edits, so they are merged in: a message
// already held, or already handed to the user this session, is not held twice, and nothing
// held is dropped until the user opens it.

#include "messaging/MessageRecord.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <vector>

class CHeldMessages
{
public:
    using RecordList = std::vector<std::unique_ptr<CMessageRecord>>;

    // Holds the record unless a message with its sender and id is held or was handed out.
    // Returns whether it was held.
    bool Add(std::unique_ptr<CMessageRecord> record);
    // Merges a batch of offline messages; returns the senders of the records newly held, in
    // order, each once.
    QStringList Merge(RecordList records);

    // Hands out and forgets the records of one sender, in the order they arrived: all of
    // them, or the first nAtMost (the rest stay held).
    RecordList TakeFrom(const QString& email, int nAtMost = std::numeric_limits<int>::max());
    // Hands out and forgets every record.
    RecordList TakeAll();

    // Sign-off: drops everything, including the memory of what was handed out.
    void Clear();

    bool IsEmpty() const { return m_records.empty(); }
    int Count() const { return int(m_records.size()); }
    const CMessageRecord& At(int i) const { return *m_records.at(size_t(i)); }
    bool HoldsFrom(const QString& email) const;

private:
    static QString KeyOf(const CMessageRecord& record);
    bool Knows(const QString& key) const;

    RecordList m_records;
    QSet<QString> m_handedOut; // keys of records the user has opened this session
};
