/*
 * Reads, writes and deletes a single named secret through the store's asynchronous calls. Only
 * writes feed NoteWriteResult(), which sets the unavailable flag and emits the signal at most once
 * per object; failed reads and deletes are just logged.
 */
#include "core/RememberedPassword.h"

#include "core/ShellLog.h"

#include <QPointer>

CRememberedPassword::CRememberedPassword(ISecretStore& store, QObject* parent)
    : QObject(parent), m_store(store)
{
}

QString CRememberedPassword::UnavailableText()
{
    return tr("Your password cannot be remembered on this computer because no keyring is "
              "available. You will be asked for it when you sign on.");
}

void CRememberedPassword::Read(std::function<void(const QString&)> done)
{
    // The completion captures done but not this object, so it may run after the object is gone;
    // whatever done refers to must still be alive then.
    m_store.ReadSecret(QLatin1String(kName), [done = std::move(done)](ISecretStore::Status status,
                                                                      const QString& secret) {
        if (status != ISecretStore::Status::Ok && status != ISecretStore::Status::NotFound)
            qCDebug(lcShell) << "remembered password not read:" << int(status);
        done(status == ISecretStore::Status::Ok ? secret : QString());
    });
}

void CRememberedPassword::Remember(const QString& password)
{
    if (password.isEmpty()) {
        Forget();
        return;
    }
    // The write may finish after this object is destroyed; the pointer is null by then and the
    // result is dropped.
    QPointer<CRememberedPassword> self(this);
    m_store.WriteSecret(QLatin1String(kName), password, [self](ISecretStore::Status status) {
        if (self)
            self->NoteWriteResult(status);
    });
}

void CRememberedPassword::Forget()
{
    m_store.DeleteSecret(QLatin1String(kName), [](ISecretStore::Status status) {
        // NotFound is as good as Ok here: no secret is left either way.
        if (status != ISecretStore::Status::Ok && status != ISecretStore::Status::NotFound)
            qCDebug(lcShell) << "remembered password not deleted:" << int(status);
    });
}

void CRememberedPassword::NoteWriteResult(ISecretStore::Status status)
{
    if (status == ISecretStore::Status::Ok)
        return;
    qCDebug(lcShell) << "password not remembered:" << int(status);
    // A refusal by the user is their answer, not news to tell them.
    if (status == ISecretStore::Status::Denied || m_bUnavailable)
        return;
    // Set before the signal, so a slot that calls Remember() again cannot cause a second one. A
    // later successful write does not clear it.
    m_bUnavailable = true;
    emit keyringUnavailable();
}
