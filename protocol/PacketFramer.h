#pragma once

// Turns a received byte stream into complete messages. Used by QvSocket (blocking client side)
// and by the server's non-blocking connections, so both frame the stream the same way.

#include "Packet.h"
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

    enum class Result
    {
        Ok,     // everything complete was delivered; the rest waits for more bytes
        Http,   // the stream began with an HTTP reply; httpText() holds its lines joined
        Broken, // the peer broke the framing rules; drop the connection
    };

    using PacketSink = std::function<void(std::unique_ptr<Packet>)>;

    explicit PacketFramer(qint64 maxParamLength = kMaxParamLength);

    // Appends bytes and delivers every complete, verified message to sink, in order.
    // A message that fails VerifyPacket is dropped silently.
    Result feed(const char* data, qsizetype count, const PacketSink& sink);
    Result feed(const QByteArray& bytes, const PacketSink& sink) { return feed(bytes.constData(), bytes.size(), sink); }

    const QString& httpText() const { return m_strHttp; }
    qsizetype pendingBytes() const;
    void clear();

private:
    QByteArray m_baPending;
    qsizetype m_nConsumed = 0;   // bytes of m_baPending already framed
    qsizetype m_nNeeded = 0;     // pending size below which parsing again cannot complete
    qint64 m_nMaxParamLength;
    QString m_strHttp;
};
