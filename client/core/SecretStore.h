#pragma once

// Protected storage for secrets (the desktop keyring). Operations are asynchronous: each
// calls its completion exactly once, possibly before returning. Nothing here ever falls back
// to storing a secret in the clear.

#include <QString>

#include <functional>

class ISecretStore
{
public:
    enum class Status
    {
        Ok,
        NotFound,    // no secret under that name
        Unavailable, // no keyring on this desktop
        Denied,      // the user refused access
        Failed,      // any other failure
    };
    using ReadDone = std::function<void(Status, const QString& secret)>;
    using Done = std::function<void(Status)>;

    virtual ~ISecretStore() = default;
    virtual void ReadSecret(const QString& name, ReadDone done) = 0;
    virtual void WriteSecret(const QString& name, const QString& secret, Done done) = 0;
    virtual void DeleteSecret(const QString& name, Done done) = 0;
};
