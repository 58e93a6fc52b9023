/*
 * Keeps secrets in the system's keychain through one job object per request. MakeJob prepares the
 * job, the caller's function is tied to its finished signal, and only then is it started, so the
 * result cannot be missed. Jobs are children of the store: if it is destroyed first, the pending
 * functions are not called.
 */
#include "app/widgets/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

namespace {

// Narrows the library's errors to those callers tell apart. A refusal by the user is Denied, while
// AccessDenied from the system counts as Failed.
ISecretStore::Status StatusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return ISecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return ISecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return ISecretStore::Status::Unavailable;
    case QKeychain::AccessDeniedByUser:
        return ISecretStore::Status::Denied;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        break;
    }
    return ISecretStore::Status::Failed;
}

template <class JobType>
JobType* MakeJob(const QString& service, const QString& name, QObject* parent)
{
    auto* job = new JobType(service, parent); // deletes itself when finished
    job->setAutoDelete(true);
    // Without a keychain the job ends in an error instead of storing the secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(name);
    return job;
}

} // namespace

CKeychainSecretStore::CKeychainSecretStore(const QString& service, QObject* parent)
    : QObject(parent), m_strService(service)
{
}

void CKeychainSecretStore::ReadSecret(const QString& name, ReadDone done)
{
    auto* job = MakeJob<QKeychain::ReadPasswordJob>(m_strService, name, this);
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* j) {
        const Status status = StatusOf(*j);
        // The cast holds because this function created the job as a ReadPasswordJob.
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        // On any failure the caller gets an empty string, so the status must be read to tell that
        // from an empty secret.
        done(status, status == Status::Ok ? read->textData() : QString());
    });
    job->start();
}

void CKeychainSecretStore::WriteSecret(const QString& name, const QString& secret, Done done)
{
    auto* job = MakeJob<QKeychain::WritePasswordJob>(m_strService, name, this);
    // The secret has to be set before start, which begins the write.
    job->setTextData(secret);
    connect(job, &QKeychain::Job::finished, this,
            [done = std::move(done)](QKeychain::Job* j) { done(StatusOf(*j)); });
    job->start();
}

// Deleting a name that has no entry may be reported as NotFound and not Ok, depending on what the
// keychain answers.
void CKeychainSecretStore::DeleteSecret(const QString& name, Done done)
{
    auto* job = MakeJob<QKeychain::DeletePasswordJob>(m_strService, name, this);
    connect(job, &QKeychain::Job::finished, this,
            [done = std::move(done)](QKeychain::Job* j) { done(StatusOf(*j)); });
    job->start();
}
