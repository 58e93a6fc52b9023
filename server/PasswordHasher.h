#pragma once

// Argon2id hashing and verification (libsodium crypto_pwhash_str) on a small pool of worker
// threads, so that a sign-on never stalls the event loop. Results come back on the thread
// that owns the hasher, through the callback, unless the context object has gone.

#include "ServerOptions.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>

class CPasswordHasher : public QObject
{
    Q_OBJECT
public:
    CPasswordHasher(CServerOptions::HashCost cost, int threads, QObject* parent = nullptr);
    ~CPasswordHasher() override;

    static bool Initialise(); // sodium_init; false when the library cannot be used

    // Jobs queued beyond this are refused at once, so a flood of sign-ons cannot pile up.
    static constexpr int kMaxQueued = 4096;
    bool Busy() const { return m_nQueued >= kMaxQueued; }

    // hash: the new hash, empty on failure.
    void Hash(QByteArray password, QObject* context, std::function<void(QString hash)> done);
    // ok: the password matches the stored hash.
    void Verify(QByteArray password, QString storedHash, QObject* context,
                std::function<void(bool ok)> done);

    // Synchronous forms, for the workers and for tests.
    QString HashNow(const QByteArray& password) const;
    static bool VerifyNow(const QByteArray& password, const QString& storedHash);

private:
    unsigned long long m_nOps;
    size_t m_nMem;
    QThreadPool m_pool;
    int m_nQueued = 0;
};
