/*
 * Slows down password guessing by counting failures under three keys: the account with the
 * address, the account, and the address. A caller asks Check first, calls Begin when a password
 * check starts, and closes it with one End, or with Abandon if it gave no result. All of them work
 * on m_mapKeys without a lock of their own. A Begin left unclosed keeps its keys busy, and busy
 * keys are neither healed nor pruned.
 */
#include "SignOnGuard.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {
// Keys kept at most; the memory of an attack from very many addresses stays bounded.
constexpr qsizetype kMaxKeys = 200000;
constexpr qint64 kPruneEveryMs = 60000;
} // namespace

CSignOnGuard::CSignOnGuard(CSignOnPolicy policy, Clock clock)
    : m_policy(policy), m_clock(std::move(clock))
{
    // The default clock counts milliseconds from construction and does not follow changes of the
    // system time. A clock passed in must count milliseconds too.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

// Returns null for an unknown key and does not create it. The pointer leads into m_mapKeys, so it
// must not be kept across a change of the map.
CSignOnGuard::Key* CSignOnGuard::Find(const QString& key, qint64 now)
{
    const auto it = m_mapKeys.find(key);
    if (it == m_mapKeys.end())
        return nullptr;
    Key& k = it.value();
    // Time heals: an expired lock or a long quiet spell starts the count afresh.
    if (k.m_nInFlight == 0 && k.m_nFailures > 0 &&
        ((k.m_bLocked && now >= k.m_nBlockedUntil) ||
         now - k.m_nLastFailure >= m_policy.m_nForgetMs)) {
        k.m_nFailures = 0;
        k.m_bLocked = false;
        k.m_nBlockedUntil = 0;
    }
    return &k;
}

// Only asks and reserves nothing; Begin does that. A trusted pair is judged by its own count
// alone, so failures from elsewhere cannot keep it out. If several keys block, the longest wait is
// returned.
CSignOnGuard::Verdict CSignOnGuard::Check(const QString& account, const QString& address,
                                          bool trusted)
{
    const qint64 now = m_clock();
    Prune(now);
    Verdict v;
    auto consider = [&](const QString& name, int inFlightCap) {
        const Key* k = Find(name, now);
        if (!k)
            return;
        if (k->m_nFailures > 0)
            v.m_bSuspect = true;
        if (now < k->m_nBlockedUntil) {
            v.m_bAllowed = false;
            v.m_bLocked = v.m_bLocked || k->m_bLocked;
            v.m_nWaitMs = std::max(v.m_nWaitMs, k->m_nBlockedUntil - now);
        } else if (inFlightCap > 0 && k->m_nInFlight >= inFlightCap) {
            // Too many checks of this key at once: the peer is asked to wait a moment.
            v.m_bAllowed = false;
            v.m_nWaitMs = std::max(v.m_nWaitMs, m_policy.m_nFirstDelayMs);
        }
    };
    consider(PairKey(account, address), m_policy.m_nInFlightPerAccount);
    if (!trusted) {
        consider(AccountKey(account), m_policy.m_nInFlightPerAccount);
        consider(AddressKey(address), m_policy.m_nInFlightPerAddress);
    }
    if (!v.m_bAllowed)
        v.m_bSuspect = true;
    return v;
}

// Counts all three keys even for a trusted pair, so End or Abandon needs the same account and
// address.
void CSignOnGuard::Begin(const QString& account, const QString& address)
{
    for (const QString& key : {PairKey(account, address), AccountKey(account), AddressKey(address)})
        ++m_mapKeys[key].m_nInFlight;
}

void CSignOnGuard::Fail(const QString& name, qint64 now)
{
    Key& k = m_mapKeys[name];
    ++k.m_nFailures;
    k.m_nLastFailure = now;
    if (k.m_nFailures >= m_policy.m_nLockFailures) {
        k.m_bLocked = true;
        k.m_nBlockedUntil = now + m_policy.m_nLockMs;
    } else if (k.m_nFailures > m_policy.m_nFreeFailures) {
        // With 3 free failures, a lock at 10 and a first delay of 1000 ms, the 4th failure waits 1
        // s, the 5th 2 s and the 9th 32 s. The cap of 30 keeps the shift within 64 bits.
        const int doublings = std::min(k.m_nFailures - m_policy.m_nFreeFailures - 1, 30);
        const qint64 delay =
            std::min(m_policy.m_nLongestDelayMs, m_policy.m_nFirstDelayMs << doublings);
        k.m_nBlockedUntil = std::max(k.m_nBlockedUntil, now + delay);
    }
}

// A success removes entries while other checks of that account may still run, so a key can be
// missing or already at zero here.
void CSignOnGuard::Release(const QString (&keys)[3])
{
    for (const QString& key : keys) {
        const auto it = m_mapKeys.find(key);
        if (it != m_mapKeys.end() && it->m_nInFlight > 0)
            --it->m_nInFlight;
    }
}

void CSignOnGuard::Abandon(const QString& account, const QString& address)
{
    const QString keys[] = {PairKey(account, address), AccountKey(account), AddressKey(address)};
    Release(keys);
}

void CSignOnGuard::End(const QString& account, const QString& address, bool trusted, bool ok)
{
    const qint64 now = m_clock();
    const QString keys[] = {PairKey(account, address), AccountKey(account), AddressKey(address)};
    Release(keys);
    if (ok) {
        // The account's owner is back: its own counts start afresh. The address keeps its
        // count, or a guesser could clear it by signing on to an account of its own.
        m_mapKeys.remove(keys[0]);
        m_mapKeys.remove(keys[1]);
        return;
    }
    // A trusted failure counts against the pair only.
    Fail(keys[0], now);
    if (!trusted) {
        Fail(keys[1], now);
        Fail(keys[2], now);
    }
}

void CSignOnGuard::Prune(qint64 now)
{
    // Runs once a minute, or at each Check while the map is full.
    if (now - m_nLastPrune < kPruneEveryMs && m_mapKeys.size() < kMaxKeys)
        return;
    m_nLastPrune = now;
    for (auto it = m_mapKeys.begin(); it != m_mapKeys.end();) {
        const Key& k = it.value();
        const bool idle = k.m_nInFlight == 0 && now >= k.m_nBlockedUntil &&
                          (k.m_nFailures == 0 || now - k.m_nLastFailure >= m_policy.m_nForgetMs ||
                           (k.m_bLocked && now >= k.m_nBlockedUntil));
        it = idle ? m_mapKeys.erase(it) : std::next(it);
    }
    // Still full: what is merely counted goes before what is locked or busy.
    for (auto it = m_mapKeys.begin(); m_mapKeys.size() >= kMaxKeys && it != m_mapKeys.end();)
        it = (it->m_nInFlight == 0 && now >= it->m_nBlockedUntil) ? m_mapKeys.erase(it)
                                                                  : std::next(it);
}
