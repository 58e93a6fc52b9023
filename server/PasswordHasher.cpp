#include "PasswordHasher.h"

#include <QMetaObject>

#include <sodium.h>

namespace {
// Wipes the password bytes once a job is done with them.
void Wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}
} // namespace

bool CPasswordHasher::Initialise()
{
    return sodium_init() >= 0;
}

CPasswordHasher::CPasswordHasher(CServerOptions::HashCost cost, int threads, QObject* parent)
    : QObject(parent)
{
    switch (cost) {
    case CServerOptions::HashCost::Minimum:
        m_nOps = crypto_pwhash_OPSLIMIT_MIN;
        m_nMem = crypto_pwhash_MEMLIMIT_MIN;
        break;
    case CServerOptions::HashCost::Moderate:
        m_nOps = crypto_pwhash_OPSLIMIT_MODERATE;
        m_nMem = crypto_pwhash_MEMLIMIT_MODERATE;
        break;
    case CServerOptions::HashCost::Interactive:
    default:
        m_nOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        m_nMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
        break;
    }
    m_pool.setMaxThreadCount(threads);
}

CPasswordHasher::~CPasswordHasher()
{
    m_pool.waitForDone();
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

void CPasswordHasher::Hash(QByteArray password, QObject* context, std::function<void(QString)> done)
{
    ++m_nQueued;
    QPointer<QObject> guard(context);
    QPointer<CPasswordHasher> self(this);
    m_pool.start([this, self, guard, password = std::move(password), done]() mutable {
        QString hash = HashNow(password);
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
    });
}

void CPasswordHasher::Verify(QByteArray password, QString storedHash, QObject* context,
                             std::function<void(bool)> done)
{
    ++m_nQueued;
    QPointer<QObject> guard(context);
    QPointer<CPasswordHasher> self(this);
    m_pool.start([this, self, guard, password = std::move(password),
                  storedHash = std::move(storedHash), done]() mutable {
        const bool ok = VerifyNow(password, storedHash);
        Wipe(password);
        QMetaObject::invokeMethod(
            this,
            [self, guard, ok, done]() {
                if (self)
                    --self->m_nQueued;
                if (guard)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
}
