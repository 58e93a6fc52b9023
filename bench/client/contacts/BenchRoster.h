#pragma once

// A heavy user's contact list for the benchmarks, the same every run, and the sign-on fill.

#include "contacts/ContactList.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <random>
#include <tuple>

namespace {

struct Roster
{
    QStringList m_listGroups;
    // (group index, e-mail, nickname), in the order the server sends them
    QList<std::tuple<int, QString, QString>> m_listContacts;
    QStringList m_listOnline;
    QStringList m_listBlocked;
};

// nContacts distinct contacts spread over nGroups, one in ten also standing in a second group,
// one in three online, one in fifty blocked.
Roster MakeRoster(int nContacts, int nGroups)
{
    Roster roster;
    std::minstd_rand random; // fixed default state: the same roster every run
    for (int g = 0; g < nGroups; ++g)
        roster.m_listGroups << QString("Group %1").arg(int(random() % 100000));
    for (int i = 0; i < nContacts; ++i) {
        const QString email = QString("user%1@example.org").arg(i);
        const QString nick = QString("Nick%1 %2").arg(int(random() % 1000000)).arg(i);
        const int group = int(random() % nGroups);
        roster.m_listContacts.append({group, email, nick});
        if (i % 10 == 0)
            roster.m_listContacts.append({(group + 1) % nGroups, email, nick});
        if (i % 3 == 0)
            roster.m_listOnline << email;
        if (i % 50 == 0)
            roster.m_listBlocked << email;
    }
    std::stable_sort(roster.m_listContacts.begin(), roster.m_listContacts.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    return roster;
}

void Fill(CContactList& list, const Roster& roster)
{
    for (const QString& email : roster.m_listBlocked)
        list.BlockContact(email, false);
    int current = -1;
    for (const auto& [group, email, nick] : roster.m_listContacts) {
        if (group != current) {
            current = group;
            list.AddGroup(roster.m_listGroups[group], true);
        }
        list.AddContact(roster.m_listGroups[group], email, nick);
    }
    benchmark::DoNotOptimize(list.GetUniqueContacts());
    CContactList::UpdateBatch batch(list);
    for (const QString& email : roster.m_listOnline)
        list.SetContactOnline(email, false);
}

} // namespace
