#pragma once

// What nodes of a cluster tell each other, in one binary form: a header (magic, version, kind),
// the sender's node id, then the fields of the kind, each text or byte string preceded by its
// length. Decoding checks every length against what is left and against its own cap; anything
// that does not read cleanly to its last byte is refused, so a broken or hostile node cannot
// make another one read past its data or allocate without bound.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct CRouteUser
{
    QString m_strEmail;
    quint64 m_nStamp = 0; // the sign-on's stamp (CPresenceRegistry)
    bool m_bAway = false;
    bool m_bHidden = false;
    QString m_strAwayText;

    bool operator==(const CRouteUser&) const = default;
};

struct CRouteEnvelope
{
    enum class Kind : quint8
    {
        Hello = 1,     // broadcast or to one node: answer with your users
        Heartbeat = 2, // broadcast: this node lives
        Users = 3,     // to one node: the users signed on at the sender (one part of the list)
        SignOn = 4,    // broadcast: m_users[0] signed on here
        SignOff = 5,   // broadcast: m_users[0] (its stamp) signed off here
        Deliver = 6,   // to one node: m_baWire for m_users[0].m_strEmail, signed on there
        Bye = 7,       // broadcast: this node stops; forget its users now
    };

    static constexpr qsizetype kMaxNodeId = 64;
    static constexpr qsizetype kMaxEmailBytes = 1024;
    static constexpr qsizetype kMaxTextBytes = 4096;
    static constexpr qsizetype kMaxWireBytes = 4 * 1024 * 1024;

    Kind m_eKind = Kind::Heartbeat;
    QString m_strNode;
    QList<CRouteUser> m_users; // SignOn, SignOff, Deliver: exactly one; Users: any number
    QByteArray m_baWire;       // Deliver only

    QByteArray Encode() const;
    static std::optional<CRouteEnvelope> Decode(const QByteArray& bytes);

    // 1 to 64 ASCII letters and digits: it is part of a subject name.
    static bool IsNodeId(const QString& id);
};
