#pragma once

// How the handlers reach users who are not signed on at this server. Alone, nobody is
// (CLocalRouting); in a cluster, CClusterRouting knows who is signed on at which node and
// carries packets there. What a turn routes leaves only once the turn is durable, like the
// bytes held for local connections, and a failed handler takes back what it routed.

#include <QByteArray>
#include <QString>

class CClientConnection;
struct CRouteUser;

class IRouting
{
public:
    virtual ~IRouting() = default;

    // Signed on at another node (not here); its state there, or null.
    virtual const CRouteUser* Remote(const QString& email) const = 0;
    // Carries one packet (wire form, addressed to email) to email's node.
    virtual void Forward(const QString& email, const QByteArray& wire) = 0;

    // The register here changed.
    virtual void SignedOn(const CClientConnection& conn) = 0;
    virtual void SignedOff(const CClientConnection& conn) = 0;

    // The turn's routed data: its current end, and taking back what a failed handler added.
    virtual qsizetype Mark() const = 0;
    virtual void Undo(qsizetype mark) = 0;
    // The turn ended: committed or not, and whether its data must wait for Synced(turn).
    virtual void EndTurn(quint64 turn, bool committed, bool hold) = 0;
    virtual void Synced(quint64 turn, bool ok) = 0;
};

class CLocalRouting final : public IRouting
{
public:
    const CRouteUser* Remote(const QString&) const override { return nullptr; }
    void Forward(const QString&, const QByteArray&) override {}
    void SignedOn(const CClientConnection&) override {}
    void SignedOff(const CClientConnection&) override {}
    qsizetype Mark() const override { return 0; }
    void Undo(qsizetype) override {}
    void EndTurn(quint64, bool, bool) override {}
    void Synced(quint64, bool) override {}
};
