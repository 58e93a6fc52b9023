#pragma once

// Turns a received byte stream into complete messages. Used by QvSocket (blocking client side)
// and by the server's non-blocking connections, so both frame the stream the same way.

#include "Packet.h"
#include "PacketParser.h"
#include "QvLibExport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QVLIB_EXPORT PacketFramer
{
public:
    // Limits beyond which the peer is treated as broken: no honest peer comes near them.
    static constexpr qint64 kMaxParamLength = 16 * 1024 * 1024;
    static constexpr qint64 kMaxHeaderBytes = 8 * 1024;
    static constexpr int kMaxTypeWord = 27;
    // A whole message, and the parameters one header may declare.
    static constexpr qint64 kMaxMessageBytes = 2 * kMaxParamLength;
    // ONLINEUSERS carries two texts per user online, so the count allows for a large server.
    static constexpr qint32 kMaxParamCount = 262144;

    enum class Result
    {
        Ok,     // everything complete was delivered; the rest waits for more bytes
        Http,   // the stream began with an HTTP reply; httpText() holds its lines joined
        Broken, // the peer broke the framing rules; drop the connection
    };

    using PacketSink = std::function<void(std::unique_ptr<Packet>)>;

    explicit PacketFramer(qint64 maxParamLength = kMaxParamLength);
    PacketFramer(PacketFramer&&) noexcept = default;
    PacketFramer& operator=(PacketFramer&&) noexcept = default;

    // Appends bytes and delivers every complete, verified message to sink, in order.
    // A message that fails VerifyPacket is dropped silently. Once Http or Broken has been
    // returned the framer keeps returning it and ignores further bytes until clear().
    Result feed(const char* data, qsizetype count, const PacketSink& sink);
    Result feed(const QByteArray& bytes, const PacketSink& sink)
    {
        return feed(bytes.constData(), bytes.size(), sink);
    }

    const QString& httpText() const { return m_strHttp; }
    qsizetype pendingBytes() const;
    void clear();

    // Deliver messages that fail VerifyPacket as well (for tools that show what arrived).
    void setKeepUnverified(bool keep) { m_bKeepUnverified = keep; }

    // The bounds a message from a peer is held to, with the default parameter cap.
    static PacketParseLimits peerLimits(qint64 maxParamLength = kMaxParamLength);

private:
    Result fail(Result result);

    QByteArray m_baPending;
    qsizetype m_nConsumed = 0; // bytes of m_baPending already framed
    qsizetype m_nNeeded = 0;   // pending size below which parsing again cannot complete
    qint64 m_nMaxParamLength;
    QString m_strHttp;
    PacketParseLimits m_limits;
    PacketParser m_parser;
    std::unique_ptr<Packet> m_pPacket; // the message being parsed, while it is incomplete
    Result m_eState = Result::Ok;
    bool m_bKeepUnverified = false;
    // The last message was delivered before the line after its last parameter ended; that
    // line is discarded as it arrives (m_nOwedSeen bytes of it so far).
    bool m_bOweLineEnd = false;
    qsizetype m_nOwedSeen = 0;
};
