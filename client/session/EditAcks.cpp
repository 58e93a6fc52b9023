/*
 * Matches each NEXTPREF to the oldest unanswered edit through a first-in, first-out queue of
 * flags, so one entry must be added per edit sent.
 */
#include "session/EditAcks.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

bool CEditAcks::IsAcknowledgedEdit(const QString& command)
{
    static constexpr std::array<QLatin1StringView, 10> kEdits = {
        QLatin1StringView("NEWUSERINFO"),   QLatin1StringView("ADDGROUPS"),
        QLatin1StringView("DELETEGROUPS"),  QLatin1StringView("ADDNAMES"),
        QLatin1StringView("DELETENAMES"),   QLatin1StringView("CHANGENAMES"),
        QLatin1StringView("ADDBLOCKED"),    QLatin1StringView("DELETEBLOCKED"),
        QLatin1StringView("NEWLONGPREFS"),  QLatin1StringView("NEWSTRINGPREFS"),
    };
    return std::any_of(kEdits.begin(), kEdits.end(), [&](QLatin1StringView word) {
        return command.compare(word, Qt::CaseInsensitive) == 0;
    });
}

CEditAcks::Answer CEditAcks::Acknowledged()
{
    if (m_listPending.empty())
        return Answer::Unexpected;
    // The flag is read before the pop, which destroys it.
    const bool batch = m_listPending.front();
    m_listPending.pop_front();
    return batch ? Answer::Batch : Answer::Alone;
}

void CEditAcks::BatchDiscarded()
{
    // Entries are relabelled, not removed, because their answers still arrive: true, false becomes
    // false, false, and both answers read as Alone.
    std::fill(m_listPending.begin(), m_listPending.end(), false);
}
