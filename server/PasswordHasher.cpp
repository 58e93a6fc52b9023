/*
 * Computes and checks Argon2 password hashes on a thread pool and hands each result back to the
 * hasher's own thread. A job counts itself in m_nQueued, runs argon2 in its worker's thread-local
 * arena, wipes its password and posts a queued call that lowers the count and passes the result
 * on. A successful check also carries back two keyed digests, kept per account so that CheckKnown
 * can answer a repeat without argon2. The map and the counter have no lock and belong to the
 * owning thread; workers read just the key and the cost. Initialise must succeed before anything
 * is hashed.
 */
#include "PasswordHasher.h"

#include <QMetaObject>
#include <QThread>

#include <argon2.h>
#include <sodium.h>

#include <atomic>
#include <charconv>
#include <memory>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Wipes the password bytes once a job is done with them.
void Wipe(QByteArray& secret)
{
    // data() detaches a shared QByteArray, so the zeroes reach the original bytes only when nobody
    // else holds a reference to them; otherwise a fresh copy is wiped. That is why the jobs take
    // the password by value and move it along.
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

// OWASP's minimum for argon2id with one lane: 19 MiB, two passes.
constexpr unsigned long long kOwaspOps = 2;
constexpr size_t kOwaspMem = 19ull * 1024 * 1024;

// Remembered accounts at most (about 100 bytes each); beyond it the memory starts afresh.
constexpr qsizetype kMaxKnown = 500000;

// mem is in bytes, as libsodium counts it; argon2 itself wants KiB. The default branch makes sure
// both outputs are set for an unlisted cost too, which the callers rely on because they use them
// unchecked.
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
    // sodium_init returns 1 when the library was already set up, so a repeated call counts as
    // success; only -1 is a failure.
    return sodium_init() >= 0;
}

QString CPasswordHasher::CostName(CServerOptions::HashCost cost)
{
    unsigned long long ops = 0;
    size_t mem = 0;
    Limits(cost, &ops, &mem);
    // Whole MiB from 1 MiB up, KiB below, so a small cost does not show as 0 MiB: the Owasp cost
    // gives "argon2id t=2 m=19 MiB p=1".
    return mem >= 1024 * 1024
               ? QStringLiteral("argon2id t=%1 m=%2 MiB p=1").arg(ops).arg(mem / (1024 * 1024))
               : QStringLiteral("argon2id t=%1 m=%2 KiB p=1").arg(ops).arg(mem / 1024);
}

int CPasswordHasher::ThreadsFor(CServerOptions::HashCost cost, int requested)
{
    // An explicit count is taken as it stands: neither the share of RAM nor the cap of 64 applies
    // to it.
    if (requested > 0)
        return requested;
    // One per core; but all of them hashing at once may take at most a quarter of the RAM.
    unsigned long long ops = 0;
    size_t mem = 0;
    Limits(cost, &ops, &mem);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for what it cannot tell; ram is then 0 and the memory bound below is
    // skipped. The widening to qint64 comes before the multiplication so that a large machine does
    // not overflow a 32-bit long.
    const qint64 ram = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    int threads = std::max(1, QThread::idealThreadCount());
    // With 4 GiB of RAM and 64 MiB per hash, 4096 / 4 / 64 allows 16 threads, so 32 cores get 16
    // and 8 cores get 8. The inner max keeps one thread when a single hash needs more than the
    // quarter.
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
    // The order matters. Jobs not yet started are dropped, then the running ones are waited for,
    // since they use this object's cost and key; only after that may the key be wiped. Callbacks
    // of dropped jobs do not run.
    m_pool.clear();
    m_pool.waitForDone();
    sodium_memzero(m_key.data(), m_key.size());
}

namespace {
// The memory argon2 works in, kept per hashing thread. Mapping and unmapping it afresh for
// every check (as crypto_pwhash does) makes all hashing threads queue on the kernel's page
// faults and unmappings, so a pool of them is barely faster than one thread. argon2 wipes
// the memory before handing it back; the mapping goes when its thread ends.
class CArena
{
public:
    ~CArena() { Release(); }
    uint8_t* Take(size_t bytes)
    {
        // A mapping that is large enough is reused whole, so the arena only grows: after a 64 MiB
        // run, a 19 MiB one works in the same pages. The old mapping goes before the larger one is
        // made, and if that fails the arena is left empty and the next call tries again.
        if (bytes > m_nSize) {
            Release();
            void* p =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return nullptr;
            m_pBase = static_cast<uint8_t*>(p);
            m_nSize = bytes;
        }
        return m_pBase;
    }
    // Larger than any cost the server makes: not worth keeping mapped.
    void Give(size_t bytes)
    {
        if (bytes > kKeepBytes)
            Release();
    }

private:
    // The test in Give is strict, so a run of exactly 64 MiB, the interactive cost, keeps its
    // mapping, while a 256 MiB moderate run gives it back each time.
    static constexpr size_t kKeepBytes = 64ull * 1024 * 1024;
    void Release()
    {
        if (m_pBase)
            ::munmap(m_pBase, m_nSize);
        m_pBase = nullptr;
        m_nSize = 0;
    }
    uint8_t* m_pBase = nullptr;
    size_t m_nSize = 0;
};

// One arena per thread needs no lock, because a thread computes one hash at a time and argon2
// returns the memory before its run ends.
thread_local CArena t_arena;

int ArenaAllocate(uint8_t** memory, size_t bytes)
{
    *memory = t_arena.Take(bytes);
    // The error code makes argon2_ctx fail, so lack of memory surfaces as an empty string from
    // HashNow and as false from VerifyNow.
    return *memory ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void ArenaFree(uint8_t*, size_t bytes)
{
    t_arena.Give(bytes);
}

constexpr size_t kSaltBytes = 16; // what crypto_pwhash_str writes
constexpr size_t kHashBytes = 32;
// Bounds the decoded salt and hash alike; a longer part makes Base64 fail rather than overrun the
// arrays below.
constexpr size_t kMaxEncodedPart = 64; // salt or hash, decoded

// A stored "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>" (unpadded base64),
// the form crypto_pwhash_str writes; also "$argon2i$...".
struct CEncodedHash
{
    argon2_type m_type = Argon2_id;
    uint32_t m_nMemKiB = 0;
    uint32_t m_nPasses = 0;
    uint32_t m_nLanes = 0;
    unsigned char m_salt[kMaxEncodedPart];
    size_t m_nSalt = 0;
    unsigned char m_hash[kMaxEncodedPart];
    size_t m_nHash = 0;
};

// Consumes the prefix when it matches and leaves s untouched when it does not, so Parse can try
// one type name after the other.
bool Expect(std::string_view& s, std::string_view prefix)
{
    if (s.substr(0, prefix.size()) != prefix)
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

bool Number(std::string_view& s, uint32_t* value)
{
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
    // Besides text without digits and values over 32 bits, this refuses leading zeros: "0" passes,
    // "019" does not, so a number has a single accepted spelling.
    if (ec != std::errc() || end == s.data() || (s[0] == '0' && end - s.data() > 1))
        return false;
    s.remove_prefix(size_t(end - s.data()));
    return true;
}

bool Base64(std::string_view part, unsigned char* out, size_t* length)
{
    // Given an end pointer, the decoder stops at the first foreign character and still reports
    // success. Comparing end with the end of the part is what refuses trailing text, such as a
    // further "$" after the hash.
    const char* end = nullptr;
    return !part.empty() &&
           sodium_base642bin(out, kMaxEncodedPart, part.data(), part.size(), nullptr, length, &end,
                             sodium_base64_VARIANT_ORIGINAL_NO_PADDING) == 0 &&
           end == part.data() + part.size();
}

// Reads the fields strictly in the order m, t, p. On false, h may be partly filled and must not be
// used; VerifyNow then hands the whole string to libsodium.
bool Parse(std::string_view s, CEncodedHash* h)
{
    if (Expect(s, "$argon2id$"))
        h->m_type = Argon2_id;
    else if (Expect(s, "$argon2i$"))
        h->m_type = Argon2_i;
    else
        return false;
    uint32_t version = 0;
    if (!Expect(s, "v=") || !Number(s, &version) || version != ARGON2_VERSION_13 ||
        !Expect(s, "$m=") || !Number(s, &h->m_nMemKiB) || !Expect(s, ",t=") ||
        !Number(s, &h->m_nPasses) || !Expect(s, ",p=") || !Number(s, &h->m_nLanes) ||
        !Expect(s, "$"))
        return false;
    const size_t dollar = s.find('$');
    if (dollar == std::string_view::npos)
        return false;
    // The limits are argon2's own: a salt of at least 8 bytes, a hash of at least 4, and 8 KiB of
    // memory per lane, so p=4 needs m=32 or more. The bound on lanes is tested first, which keeps
    // 8 * lanes within 32 bits.
    return Base64(s.substr(0, dollar), h->m_salt, &h->m_nSalt) &&
           Base64(s.substr(dollar + 1), h->m_hash, &h->m_nHash) &&
           h->m_nSalt >= ARGON2_MIN_SALT_LENGTH && h->m_nHash >= ARGON2_MIN_OUTLEN &&
           h->m_nLanes >= 1 && h->m_nLanes <= ARGON2_MAX_LANES && h->m_nPasses >= 1 &&
           h->m_nMemKiB >= 8 * h->m_nLanes;
}

// One argon2 run in this thread's arena; out receives outlen bytes.
int Run(argon2_type type, const QByteArray& password, const unsigned char* salt, size_t saltlen,
        uint32_t passes, uint32_t memKiB, uint32_t lanes, unsigned char* out, size_t outlen)
{
    argon2_context c{};
    c.out = out;
    c.outlen = uint32_t(outlen);
    // argon2 reads the password only (the flags keep it from wiping the caller's copy).
    c.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(password.constData()));
    c.pwdlen = uint32_t(password.size());
    c.salt = const_cast<uint8_t*>(salt);
    c.saltlen = uint32_t(saltlen);
    c.t_cost = passes;
    c.m_cost = memKiB;
    c.lanes = lanes;
    // Lanes shape the result, threads do not: a stored hash with several lanes is computed one
    // lane after another on this worker and still comes out the same.
    c.threads = 1;
    c.version = ARGON2_VERSION_13;
    c.allocate_cbk = ArenaAllocate;
    c.free_cbk = ArenaFree;
    c.flags = ARGON2_DEFAULT_FLAGS;
    return argon2_ctx(&c, type);
}
} // namespace

QString CPasswordHasher::HashNow(const QByteArray& password) const
{
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    randombytes_buf(salt, sizeof salt);
    // Bytes to the KiB argon2 takes and the string records: 19 MiB becomes m=19456.
    const uint32_t memKiB = uint32_t(m_nMem / 1024);
    if (Run(Argon2_id, password, salt, sizeof salt, uint32_t(m_nOps), memKiB, 1, hash,
            sizeof hash) != ARGON2_OK)
        return QString();
    // The macro counts the terminating zero: 16 salt bytes give 22 characters in 23 bytes, 32 hash
    // bytes give 43 in 44.
    char salt64[sodium_base64_ENCODED_LEN(kSaltBytes, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    char hash64[sodium_base64_ENCODED_LEN(kHashBytes, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(salt64, sizeof salt64, salt, sizeof salt,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_bin2base64(hash64, sizeof hash64, hash, sizeof hash,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_memzero(hash, sizeof hash);
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
        .arg(memKiB)
        .arg(m_nOps)
        .arg(QLatin1String(salt64), QLatin1String(hash64));
}

// Type, cost and lanes come from the stored string, not from this hasher's settings, so hashes
// made under another cost still verify. That is also why no instance is needed.
bool CPasswordHasher::VerifyNow(const QByteArray& password, const QString& storedHash)
{
    const QByteArray stored = storedHash.toLatin1();
    if (stored.isEmpty())
        return false;
    CEncodedHash h;
    if (!Parse(std::string_view(stored.constData(), size_t(stored.size())), &h)) {
        // Some other form libsodium reads (an older version of the format): let it judge.
        return crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                        size_t(password.size())) == 0;
    }
    unsigned char out[kMaxEncodedPart];
    // The output is made as long as the stored hash, at most the 64 bytes Parse admits, and
    // compared in constant time so that timing does not tell how many bytes agree.
    const bool ok = Run(h.m_type, password, h.m_salt, h.m_nSalt, h.m_nPasses, h.m_nMemKiB,
                        h.m_nLanes, out, h.m_nHash) == ARGON2_OK &&
                    sodium_memcmp(out, h.m_hash, h.m_nHash) == 0;
    sodium_memzero(out, sizeof out);
    return ok;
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
    // The length goes in first because the two texts are simply joined: "ab" with "c" and "a" with
    // "bc" would both feed in "abc", but the leading 2 or 1 keeps them apart.
    crypto_generichash_init(&state, m_key.data(), m_key.size(), k.m_password.size());
    crypto_generichash_update(&state, length, sizeof length);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(stored.constData()),
                              size_t(stored.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.constData()),
                              size_t(password.size()));
    crypto_generichash_final(&state, k.m_password.data(), k.m_password.size());
    // The state buffers recent input, which includes password bytes.
    sodium_memzero(&state, sizeof state);
    return k;
}

void CPasswordHasher::Keep(qint64 account, const Known& known)
{
    // Only a new account can trigger the clearing; replacing the entry of a known one does not
    // grow the map. Forgotten accounts merely need a full check again.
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
    // The stored hash is compared first, since a password digest made over an older hash says
    // nothing about the current one. Only when it is unchanged does a differing password digest
    // mean a definite false.
    const Known k = Digests(password, storedHash);
    if (sodium_memcmp(k.m_stored.data(), it->m_stored.data(), k.m_stored.size()) != 0)
        return std::nullopt; // the stored hash changed since
    return sodium_memcmp(k.m_password.data(), it->m_password.data(), k.m_password.size()) == 0;
}

void CPasswordHasher::Remember(qint64 account, const QByteArray& password,
                               const QString& storedHash)
{
    // Nothing is checked here: the caller vouches that the password belongs to storedHash. Like
    // Keep, this must run on the hasher's own thread.
    Keep(account, Digests(password, storedHash));
}

namespace {
// Set when a job's context is destroyed, so a worker skips what nobody waits for.
std::shared_ptr<std::atomic_bool> Liveness(QObject* context)
{
    // The flag is shared because either side may outlive the other, and atomic because the
    // context's thread clears it while a worker reads it. A null context starts out as false, so
    // such a job skips the hashing.
    auto alive = std::make_shared<std::atomic_bool>(context != nullptr);
    if (context)
        QObject::connect(context, &QObject::destroyed, [alive] { *alive = false; });
    return alive;
}
} // namespace

// Unlike Verify, this does not call done when the context has gone or was null. The job is queued
// at Trusted, ahead of waiting Normal and Suspect checks.
void CPasswordHasher::Hash(QByteArray password, QObject* context, std::function<void(QString)> done)
{
    // Counts jobs from here until their result arrives back, so running ones are included. Raised
    // by the caller and lowered in the queued call, it stays a plain int as long as callers are on
    // the hasher's thread.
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
            // The digests are made on the worker, before the password is wiped; only they travel
            // back to the owning thread, where the map may be changed.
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
                    // Kept before done runs, so the callback can already rely on CheckKnown for
                    // this account. A failed check leaves an earlier entry as it was.
                    if (known)
                        self->Keep(account, *known);
                    done(ok);
                },
                Qt::QueuedConnection);
        },
        int(priority));
}
