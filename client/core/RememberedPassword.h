#pragma once

// The remembered password "AutoPassword", kept in the secret store and never in the
// settings file. When the store cannot keep it, the password is simply not remembered;
// keyringUnavailable() is emitted the first time that happens so the user is told once.

#include "core/SecretStore.h"

#include <QObject>

class CRememberedPassword : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kName = "AutoPassword";

    explicit CRememberedPassword(ISecretStore& store, QObject* parent = nullptr);

    // Hands the remembered password to done, or "" when there is none or it cannot be read.
    void Read(std::function<void(const QString& password)> done);
    // Remembers the password; an empty one forgets it.
    void Remember(const QString& password);
    void Forget();

    // True once a write found no way to keep the password.
    bool IsUnavailable() const { return m_bUnavailable; }

    // What the user is told when the password cannot be remembered.
    static QString UnavailableText();

signals:
    void keyringUnavailable();

private:
    void NoteWriteResult(ISecretStore::Status status);

    ISecretStore& m_store;
    bool m_bUnavailable = false;
};
