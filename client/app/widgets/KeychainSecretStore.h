#pragma once

// Secrets in the desktop keyring through QtKeychain (Secret Service or KWallet). The
// insecure plain-text fallback of QtKeychain stays off.

#include "core/SecretStore.h"

#include <QObject>

class CKeychainSecretStore : public QObject, public ISecretStore
{
    Q_OBJECT

public:
    // service: the keyring's name for this client's entries.
    explicit CKeychainSecretStore(const QString& service, QObject* parent = nullptr);

    void ReadSecret(const QString& name, ReadDone done) override;
    void WriteSecret(const QString& name, const QString& secret, Done done) override;
    void DeleteSecret(const QString& name, Done done) override;

private:
    QString m_strService;
};
