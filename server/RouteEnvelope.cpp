/*
 * Turns the messages between nodes into bytes and back. A header of magic, version, kind and node
 * id comes first, then a body that depends on the kind: nothing, a list of users, one user, or one
 * user with the bytes of a packet. Decode reads the fields in the order Encode writes them and
 * gives up at the first that does not fit, so a change to one needs the same change in the other.
 */
#include "RouteEnvelope.h"

#include <QtEndian>

namespace {
constexpr char kMagic[2] = {'Q', 'R'};
constexpr quint8 kVersion = 1;
constexpr quint8 kFlagAway = 1;
constexpr quint8 kFlagHidden = 2;

class CWriter
{
public:
    void U8(quint8 v) { m_ba.append(char(v)); }
    void U32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_ba.append(b, 4);
    }
    void U64(quint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        m_ba.append(b, 8);
    }
    void Bytes(const QByteArray& b)
    {
        U32(quint32(b.size()));
        m_ba.append(b);
    }
    void Text(const QString& s) { Bytes(s.toUtf8()); }
    QByteArray m_ba;
};

// Reads forward through a byte array it only refers to, so the array must outlive the reader. Each
// read checks what is left before it touches the data.
class CReader
{
public:
    explicit CReader(const QByteArray& b) : m_ba(b) {}
    bool U8(quint8& v)
    {
        if (Left() < 1)
            return false;
        v = quint8(m_ba[m_nPos++]);
        return true;
    }
    bool U32(quint32& v)
    {
        if (Left() < 4)
            return false;
        v = qFromBigEndian<quint32>(m_ba.constData() + m_nPos);
        m_nPos += 4;
        return true;
    }
    bool U64(quint64& v)
    {
        if (Left() < 8)
            return false;
        v = qFromBigEndian<quint64>(m_ba.constData() + m_nPos);
        m_nPos += 8;
        return true;
    }
    bool Bytes(QByteArray& out, qsizetype cap)
    {
        quint32 n = 0;
        // The length is compared with the cap and with the bytes left before anything is copied,
        // so a length of 50 with 20 bytes left fails here.
        if (!U32(n) || qsizetype(n) > cap || qsizetype(n) > Left())
            return false;
        out = m_ba.mid(m_nPos, n);
        m_nPos += n;
        return true;
    }
    bool Text(QString& out, qsizetype cap)
    {
        QByteArray b;
        if (!Bytes(b, cap))
            return false;
        out = QString::fromUtf8(b);
        return true;
    }
    qsizetype Left() const { return m_ba.size() - m_nPos; }

private:
    const QByteArray& m_ba;
    qsizetype m_nPos = 0;
};

void WriteUser(CWriter& w, const CRouteUser& u)
{
    w.Text(u.m_strEmail);
    w.U64(u.m_nStamp);
    // Both flags share one byte; a user who is away and hidden gives 3.
    w.U8((u.m_bAway ? kFlagAway : 0) | (u.m_bHidden ? kFlagHidden : 0));
    w.Text(u.m_strAwayText);
}

bool ReadUser(CReader& r, CRouteUser& u)
{
    quint8 flags = 0;
    // The order is that of WriteUser. An empty address or an unknown flag bit, such as 4, refuses
    // the user, while an empty away text is fine.
    if (!r.Text(u.m_strEmail, CRouteEnvelope::kMaxEmailBytes) || u.m_strEmail.isEmpty() ||
        !r.U64(u.m_nStamp) || !r.U8(flags) || (flags & ~(kFlagAway | kFlagHidden)) != 0 ||
        !r.Text(u.m_strAwayText, CRouteEnvelope::kMaxTextBytes))
        return false;
    u.m_bAway = flags & kFlagAway;
    u.m_bHidden = flags & kFlagHidden;
    return true;
}

// A user takes at least this many bytes: two empty texts' lengths, the stamp and the flags.
constexpr qsizetype kMinUserBytes = 4 + 8 + 1 + 4;
} // namespace

bool CRouteEnvelope::IsNodeId(const QString& id)
{
    if (id.isEmpty() || id.size() > kMaxNodeId)
        return false;
    // The range test is needed because isLetterOrNumber also accepts letters and digits outside
    // ASCII.
    for (QChar c : id)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

QByteArray CRouteEnvelope::Encode() const
{
    CWriter w;
    w.m_ba.append(kMagic, 2);
    w.U8(kVersion);
    w.U8(quint8(m_eKind));
    w.Text(m_strNode);
    switch (m_eKind) {
    case Kind::Hello:
    case Kind::Heartbeat:
    case Kind::Bye:
        break;
    case Kind::Users:
        w.U32(quint32(m_users.size()));
        for (const CRouteUser& u : m_users)
            WriteUser(w, u);
        break;
    case Kind::SignOn:
    case Kind::SignOff:
        // An empty list gives a default user here instead of a read past the end; Decode then
        // refuses its empty address.
        WriteUser(w, m_users.value(0));
        break;
    case Kind::Deliver:
        WriteUser(w, m_users.value(0));
        w.Bytes(m_baWire);
        break;
    }
    return w.m_ba;
}

std::optional<CRouteEnvelope> CRouteEnvelope::Decode(const QByteArray& bytes)
{
    // The size test also covers the four single-byte reads below, whose results are not checked.
    if (bytes.size() < 4 || bytes[0] != kMagic[0] || bytes[1] != kMagic[1] ||
        quint8(bytes[2]) != kVersion)
        return std::nullopt;
    CReader r(bytes);
    quint8 skip = 0;
    r.U8(skip);
    r.U8(skip);
    r.U8(skip);
    quint8 kind = 0;
    r.U8(kind);
    CRouteEnvelope e;
    // The number may match no kind; the default branch of the switch refuses it.
    e.m_eKind = Kind(kind);
    if (!r.Text(e.m_strNode, kMaxNodeId) || !IsNodeId(e.m_strNode))
        return std::nullopt;
    CRouteUser u;
    switch (e.m_eKind) {
    case Kind::Hello:
    case Kind::Heartbeat:
    case Kind::Bye:
        break;
    case Kind::Users: {
        quint32 count = 0;
        // At 17 bytes a user, 170 bytes left allow at most 10, so a false count is refused before
        // memory is reserved for it.
        if (!r.U32(count) || qsizetype(count) > r.Left() / kMinUserBytes)
            return std::nullopt;
        e.m_users.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            if (!ReadUser(r, u))
                return std::nullopt;
            e.m_users.append(u);
        }
        break;
    }
    case Kind::SignOn:
    case Kind::SignOff:
        if (!ReadUser(r, u))
            return std::nullopt;
        e.m_users.append(u);
        break;
    case Kind::Deliver:
        if (!ReadUser(r, u) || !r.Bytes(e.m_baWire, kMaxWireBytes) || e.m_baWire.isEmpty())
            return std::nullopt;
        e.m_users.append(u);
        break;
    default:
        return std::nullopt;
    }
    // Bytes left over after the body make the whole message invalid.
    if (r.Left() != 0)
        return std::nullopt;
    return e;
}
