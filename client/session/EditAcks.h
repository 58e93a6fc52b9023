#pragma once

// Whose NEXTPREF is it? The server acknowledges every edit (contact, group and block list
// edits, the user's details, preferences) with NEXTPREF, in the order it received them, whether
// the edit belongs to a batch or went out on its own. A batch is paced by the answers to its own
// messages only: an edit sent alone just before (the "at once" sends of the preferences) or
// while a batch runs must not advance it. This keeps the edits in the order they left.

#include <QString>

#include <deque>

class CEditAcks
{
public:
    enum class Answer
    {
        Alone,      // answers an edit that went out on its own: nothing to do
        Batch,      // answers the batch message in flight: send the next one
        Unexpected, // nothing is known to wait for it (answers lost with a connection)
    };

    // The command words the server answers with NEXTPREF (any letter case).
    static bool IsAcknowledgedEdit(const QString& command);

    // An edit went out on its own, or a batch message went out.
    void SentAlone() { m_listPending.push_back(false); }
    void SentInBatch() { m_listPending.push_back(true); }
    // A NEXTPREF arrived.
    Answer Acknowledged();
    // A new batch replaces the one under way: the answer to its message in flight, if any,
    // no longer paces anything.
    void BatchDiscarded();
    // The connection went, or the session ended: answers to what was sent are lost with it.
    void Forget() { m_listPending.clear(); }

    int PendingCount() const { return int(m_listPending.size()); }

private:
    std::deque<bool> m_listPending; // oldest first; true for a batch message
};
