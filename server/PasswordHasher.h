#pragma once

// Argon2id hashing and verification on a pool of worker threads sized to the machine, so that
// a sign-on never stalls the event loop. The hashes are libsodium's crypto_pwhash_str strings
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"); libargon2 computes them in memory each
// worker thread keeps for its next check, so that the workers do not queue on the kernel
// mapping and unmapping it. Results come back on
// the thread that owns the hasher, through the callback, unless the context object has gone;
// a job whose context went before a worker reached it is dropped without hashing.
//
// After a successful check the hasher remembers, per account, only a keyed BLAKE2b digest of
// the stored hash and the password (a random key made at start, never stored), so the next
// sign-on of that account in this process — a RECONNECT after a network cut, a second
// client — is verified in microseconds. A server restart forgets it all.

#include "ServerOptions.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <array>
#include <functional>
#include <optional>

class CPasswordHasher : public QObject
{
    Q_OBJECT
public:
    // threads 0: one per core, as far as the memory of the cost allows.
    CPasswordHasher(CServerOptions::HashCost cost, int threads, QObject* parent = nullptr);
    ~CPasswordHasher() override;

    static bool Initialise(); // sodium_init; false when the library cannot be used
    static QString CostName(CServerOptions::HashCost cost); // "argon2id t=2 m=64 MiB"
    static int ThreadsFor(CServerOptions::HashCost cost, int requested);
    int Threads() const { return m_pool.maxThreadCount(); }

    // Order in the queue: checks of a known address go first, those of a clean record next,
    // those of a record with recent failures last.
    enum class Priority
    {
        Suspect = 0,
        Normal = 1,
        Trusted = 2,
    };

    // Jobs queued beyond this are refused at once, so a flood of sign-ons cannot pile up;
    // trusted checks have a reserve of their own beyond it.
    static constexpr int kMaxQueued = 4096;
    bool Busy(Priority priority = Priority::Normal) const
    {
        return m_nQueued >= (priority == Priority::Trusted ? 2 * kMaxQueued : kMaxQueued);
    }

    // hash: the new hash, empty on failure.
    void Hash(QByteArray password, QObject* context, std::function<void(QString hash)> done);
    // ok: the password matches the stored hash. A match is remembered for the account. done
    // always runs (while the hasher lives), also when the context went and nothing was
    // checked (ok false): the caller checks its own context.
    void Verify(qint64 account, QByteArray password, QString storedHash, QObject* context,
                std::function<void(bool ok)> done, Priority priority = Priority::Normal);

    // The answer for a password of an account checked before in this process, at once: true
    // when it is the remembered one, false when another password was remembered for the same
    // stored hash; nothing when this account's current hash was never verified here.
    std::optional<bool> CheckKnown(qint64 account, const QByteArray& password,
                                   const QString& storedHash) const;
    // Remembers a password that is now the account's (after a change of password).
    void Remember(qint64 account, const QByteArray& password, const QString& storedHash);
    void Forget(qint64 account) { m_mapKnown.remove(account); }

    // Synchronous forms, for the workers and for tests.
    QString HashNow(const QByteArray& password) const;
    static bool VerifyNow(const QByteArray& password, const QString& storedHash);

private:
    using Digest = std::array<unsigned char, 32>;
    struct Known
    {
        Digest m_stored;   // keyed digest of the stored hash
        Digest m_password; // keyed digest of the stored hash and the password
    };
    Known Digests(const QByteArray& password, const QString& storedHash) const;
    void Keep(qint64 account, const Known& known);

    unsigned long long m_nOps;
    size_t m_nMem;
    QThreadPool m_pool;
    int m_nQueued = 0;
    std::array<unsigned char, 32> m_key{}; // per process, never leaves memory
    QHash<qint64, Known> m_mapKnown;
};
