#pragma once

// Back-off against password guessing. Wrong passwords are counted per account, per peer
// address and per pair of the two. After a few free failures each further one makes the key
// wait longer (1 s, 2 s, 4 s ... up to a minute) before its next check; after more, the key
// is locked for a while. A sign-on attempt during a wait or a lock is refused at once with a
// text saying how long, without any hashing. The address an account last signed on from is
// trusted for it: it is held only to the pair's count, so strangers cannot lock a user out of
// their own account and one guesser behind a shared address does not lock the others out.
// Checks in flight are capped per address and per account as well, so one peer cannot fill
// the hash queue before its first failure is even known.

#include <QHash>
#include <QString>

#include <functional>

struct CSignOnPolicy
{
    int m_nFreeFailures = 3;        // failures in a row before delays begin
    int m_nLockFailures = 10;       // failures in a row that lock
    qint64 m_nLockMs = 15 * 60000;  // how long a lock lasts
    qint64 m_nFirstDelayMs = 1000;  // the first delay; each further failure doubles it
    qint64 m_nLongestDelayMs = 60000;
    qint64 m_nForgetMs = 60 * 60000; // a key without failures for this long starts afresh
    int m_nInFlightPerAddress = 4;
    int m_nInFlightPerAccount = 2;
};

class CSignOnGuard
{
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit CSignOnGuard(CSignOnPolicy policy, Clock clock = {});

    struct Verdict
    {
        bool m_bAllowed = true;
        bool m_bLocked = false;   // refused by a lock, not by a delay
        qint64 m_nWaitMs = 0;     // when refused: how long until the next check may run
        bool m_bSuspect = false;  // allowed, but the account or address failed recently
    };

    // Before a check: may this account be checked now for this address? trusted: the address
    // is the one the account last signed on from.
    Verdict Check(const QString& account, const QString& address, bool trusted);
    // A check begins (after an allowed verdict) and ends with its result.
    void Begin(const QString& account, const QString& address);
    void End(const QString& account, const QString& address, bool trusted, bool ok);
    // A check that began but whose peer left before its answer: it counts for nothing.
    void Abandon(const QString& account, const QString& address);

    qsizetype Tracked() const { return m_mapKeys.size(); }

private:
    struct Key
    {
        int m_nFailures = 0;
        int m_nInFlight = 0;
        qint64 m_nLastFailure = 0;
        qint64 m_nBlockedUntil = 0;
        bool m_bLocked = false;
    };
    static QString AccountKey(const QString& account) { return QLatin1Char('u') + account; }
    static QString AddressKey(const QString& address) { return QLatin1Char('a') + address; }
    static QString PairKey(const QString& account, const QString& address)
    {
        return QLatin1Char('p') + address + QLatin1Char(' ') + account;
    }
    Key* Find(const QString& key, qint64 now);
    void Fail(const QString& key, qint64 now);
    void Prune(qint64 now);
    void Release(const QString (&keys)[3]);

    CSignOnPolicy m_policy;
    Clock m_clock;
    QHash<QString, Key> m_mapKeys;
    qint64 m_nLastPrune = 0;
};
