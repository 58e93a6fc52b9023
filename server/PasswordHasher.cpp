#include "PasswordHasher.h"

#include <QMetaObject>
#include <QThread>

#include <sodium.h>

#include <atomic>
#include <memory>
#include <unistd.h>

namespace {
// Wipes the password bytes once a job is done with them.
void Wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

// OWASP's minimum for argon2id with one lane: 19 MiB, two passes.
constexpr unsigned long long kOwaspOps = 2;
constexpr size_t kOwaspMem = 19ull * 1024 * 1024;

// Remembered accounts at most (about 100 bytes each); beyond it the memory starts afresh.
constexpr qsizetype kMaxKnown = 500000;

void Limits(CServerOptions::HashCost cost, unsigned long long* ops, size_t* mem)
{
    switch (cost) {
    case CServerOptions::HashCost::Minimum:
        *ops = crypto_pwhash_OPSLIMIT_MIN;
        *mem = crypto_pwhash_MEMLIMIT_MIN;
        break;
    case CServerOptions::HashCost::Owasp:
        *ops = kOwaspOps;
        *mem = kOwaspMem;
        break;
    case CServerOptions::HashCost::Moderate:
        *ops = crypto_pwhash_OPSLIMIT_MODERATE;
        *mem = crypto_pwhash_MEMLIMIT_MODERATE;
        break;
    case CServerOptions::HashCost::Interactive:
    default:
        *ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        *mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
        break;
    }
}
} // namespace

bool CPasswordHasher::Initialise()
{
    return sodium_init() >= 0;
}

QString CPasswordHasher::CostName(CServerOptions::HashCost cost)
{
    unsigned long long ops = 0;
    size_t mem = 0;
    Limits(cost, &ops, &mem);
    return mem >= 1024 * 1024
               ? QStringLiteral("argon2id t=%1 m=%2 MiB p=1").arg(ops).arg(mem / (1024 * 1024))
               : QStringLiteral("argon2id t=%1 m=%2 KiB p=1").arg(ops).arg(mem / 1024);
}

int CPasswordHasher::ThreadsFor(CServerOptions::HashCost cost, int requested)
{
    if (requested > 0)
        return requested;
    // One per core; but all of them hashing at once may take at most a quarter of the RAM.
    unsigned long long ops = 0;
    size_t mem = 0;
    Limits(cost, &ops, &mem);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const qint64 ram = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    int threads = std::max(1, QThread::idealThreadCount());
    if (ram > 0)
        threads = int(std::min<qint64>(threads, std::max<qint64>(1, ram / 4 / qint64(mem))));
    return std::min(threads, 64);
}

CPasswordHasher::CPasswordHasher(CServerOptions::HashCost cost, int threads, QObject* parent)
    : QObject(parent)
{
    Limits(cost, &m_nOps, &m_nMem);
    m_pool.setMaxThreadCount(ThreadsFor(cost, threads));
    randombytes_buf(m_key.data(), m_key.size());
}

CPasswordHasher::~CPasswordHasher()
{
    m_pool.clear();
    m_pool.waitForDone();
    sodium_memzero(m_key.data(), m_key.size());
}

QString CPasswordHasher::HashNow(const QByteArray& password) const
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), size_t(password.size()), m_nOps, m_nMem) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool CPasswordHasher::VerifyNow(const QByteArray& password, const QString& storedHash)
{
    const QByteArray stored = storedHash.toLatin1();
    return !stored.isEmpty() && crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                                         size_t(password.size())) == 0;
}

CPasswordHasher::Known CPasswordHasher::Digests(const QByteArray& password,
                                                const QString& storedHash) const
{
    // Safe on any thread: the key is only read after construction.
    const QByteArray stored = storedHash.toLatin1();
    Known k;
    crypto_generichash_state state;
    crypto_generichash_init(&state, m_key.data(), m_key.size(), k.m_stored.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(stored.constData()),
                              size_t(stored.size()));
    crypto_generichash_final(&state, k.m_stored.data(), k.m_stored.size());
    // The stored hash ends at its length, so no password can pose as a longer hash.
    const unsigned char length[4] = {
        static_cast<unsigned char>(stored.size() >> 24), static_cast<unsigned char>(stored.size() >> 16),
        static_cast<unsigned char>(stored.size() >> 8), static_cast<unsigned char>(stored.size())};
    crypto_generichash_init(&state, m_key.data(), m_key.size(), k.m_password.size());
    crypto_generichash_update(&state, length, sizeof length);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(stored.constData()),
                              size_t(stored.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.constData()),
                              size_t(password.size()));
    crypto_generichash_final(&state, k.m_password.data(), k.m_password.size());
    sodium_memzero(&state, sizeof state);
    return k;
}

void CPasswordHasher::Keep(qint64 account, const Known& known)
{
    if (m_mapKnown.size() >= kMaxKnown && !m_mapKnown.contains(account))
        m_mapKnown.clear();
    m_mapKnown.insert(account, known);
}

std::optional<bool> CPasswordHasher::CheckKnown(qint64 account, const QByteArray& password,
                                                const QString& storedHash) const
{
    const auto it = m_mapKnown.constFind(account);
    if (it == m_mapKnown.cend())
        return std::nullopt;
    const Known k = Digests(password, storedHash);
    if (sodium_memcmp(k.m_stored.data(), it->m_stored.data(), k.m_stored.size()) != 0)
        return std::nullopt; // the stored hash changed since
    return sodium_memcmp(k.m_password.data(), it->m_password.data(), k.m_password.size()) == 0;
}

void CPasswordHasher::Remember(qint64 account, const QByteArray& password,
                               const QString& storedHash)
{
    Keep(account, Digests(password, storedHash));
}

namespace {
// Set when a job's context is destroyed, so a worker skips what nobody waits for.
std::shared_ptr<std::atomic_bool> Liveness(QObject* context)
{
    auto alive = std::make_shared<std::atomic_bool>(context != nullptr);
    if (context)
        QObject::connect(context, &QObject::destroyed, [alive] { *alive = false; });
    return alive;
}
} // namespace

void CPasswordHasher::Hash(QByteArray password, QObject* context, std::function<void(QString)> done)
{
    ++m_nQueued;
    QPointer<QObject> guard(context);
    QPointer<CPasswordHasher> self(this);
    m_pool.start(
        [this, self, guard, alive = Liveness(context), password = std::move(password),
         done]() mutable {
            QString hash;
            if (*alive)
                hash = HashNow(password);
            Wipe(password);
            QMetaObject::invokeMethod(
                this,
                [self, guard, hash, done]() {
                    if (self)
                        --self->m_nQueued;
                    if (guard)
                        done(hash);
                },
                Qt::QueuedConnection);
        },
        int(Priority::Trusted));
}

void CPasswordHasher::Verify(qint64 account, QByteArray password, QString storedHash,
                             QObject* context, std::function<void(bool)> done, Priority priority)
{
    ++m_nQueued;
    QPointer<CPasswordHasher> self(this);
    m_pool.start(
        [this, self, account, alive = Liveness(context), password = std::move(password),
         storedHash = std::move(storedHash), done]() mutable {
            // A connection that closed while its check waited in the queue costs nothing more.
            const bool ok = *alive && VerifyNow(password, storedHash);
            std::optional<Known> known;
            if (ok)
                known = Digests(password, storedHash);
            Wipe(password);
            QMetaObject::invokeMethod(
                this,
                [self, account, ok, known, done]() {
                    if (!self)
                        return;
                    --self->m_nQueued;
                    if (known)
                        self->Keep(account, *known);
                    done(ok);
                },
                Qt::QueuedConnection);
        },
        int(priority));
}
