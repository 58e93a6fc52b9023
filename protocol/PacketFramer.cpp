/*
 * Cuts a received byte stream into messages and hands the accepted ones to the caller's sink.
 * Bytes are appended to one pending buffer whose front part is already framed; feed runs the
 * parser from the first unframed byte and keeps the half-filled packet and the parser's position
 * between calls. It moves past a message before calling the sink. An HTTP reply or a broken rule
 * goes through fail, which empties the buffer and fixes the state until clear.
 */
#include "PacketFramer.h"

#include <cstring>

namespace {

// A buffer this large is given back when it empties rather than kept for the next message.
constexpr qsizetype kKeepCapacity = 64 * 1024;

} // namespace

PacketParseLimits PacketFramer::peerLimits(qint64 maxParamLength)
{
    // The whole-message bound grows with the parameter cap, leaving room for one parameter of the
    // largest length and 8 KiB more: the default 16 MiB cap keeps 32 MiB, while a 40 MiB cap gives
    // 40 MiB plus 8 KiB.
    return PacketParseLimits{maxParamLength, qsizetype(kMaxHeaderBytes),
                             qMax(kMaxMessageBytes, maxParamLength + kMaxHeaderBytes),
                             kMaxParamCount, kMaxTypeWord};
}

// m_limits must stay declared before m_parser, whose constructor reads it.
PacketFramer::PacketFramer(qint64 maxParamLength)
    : m_nMaxParamLength(maxParamLength), m_limits(peerLimits(maxParamLength)), m_parser(&m_limits)
{
}

qsizetype PacketFramer::pendingBytes() const
{
    return m_baPending.size() - m_nConsumed;
}

void PacketFramer::clear()
{
    m_baPending.clear();
    m_nConsumed = 0;
    m_nNeeded = 0;
    m_strHttp.clear();
    m_parser.reset();
    m_pPacket.reset();
    m_eState = Result::Ok;
    m_bOweLineEnd = false;
}

PacketFramer::Result PacketFramer::fail(Result result)
{
    m_baPending.clear();
    m_nConsumed = 0;
    m_nNeeded = 0;
    m_parser.reset();
    m_pPacket.reset();
    m_bOweLineEnd = false;
    m_eState = result;
    return result;
}

PacketFramer::Result PacketFramer::feed(const char* data, qsizetype count, const PacketSink& sink)
{
    if (m_eState != Result::Ok)
        return m_eState;
    if (count > 0) {
        // Framed bytes are dropped only once they outweigh the rest, so each byte is moved
        // at most about once.
        if (m_nConsumed > 0 && m_nConsumed >= m_baPending.size() - m_nConsumed) {
            // The parser keeps only offsets from the message's first byte, so moving the buffer
            // between parses does not disturb a half-read message.
            m_baPending.remove(0, m_nConsumed);
            m_nConsumed = 0;
        }
        m_baPending.append(data, count);
    }
    if (m_bOweLineEnd && pendingBytes() > 0) {
        const qsizetype held = pendingBytes();
        // The unfinished line may span several feeds, but 8192 bytes of it without an end count as
        // a broken stream.
        const qsizetype span = qMin<qsizetype>(held, kMaxHeaderBytes - m_nOwedSeen);
        const qsizetype eol =
            PacketParser::FindLineEnd(m_baPending.constData() + m_nConsumed, 0, span);
        if (eol >= 0) {
            m_nConsumed += eol + 1;
            m_bOweLineEnd = false;
        } else if (m_nOwedSeen + held >= kMaxHeaderBytes) {
            return fail(Result::Broken);
        } else {
            m_nOwedSeen += held;
            m_nConsumed += held;
        }
    }
    if (pendingBytes() <= 0 || pendingBytes() < m_nNeeded)
        return Result::Ok;

    if (m_parser.atStart()) {
        // A first line naming HTTP makes the whole working buffer an HTTP reply.
        const char* begin = m_baPending.constData() + m_nConsumed;
        const qsizetype held = pendingBytes();
        const qsizetype eol =
            PacketParser::FindLineEnd(begin, 0, qMin<qsizetype>(held, kMaxHeaderBytes));
        if (eol < 0) {
            if (held >= kMaxHeaderBytes)
                return fail(Result::Broken);
            m_nNeeded = held + 1;
            return Result::Ok;
        }
        if (QByteArrayView(begin, eol).contains("HTTP")) {
            QByteArray joined;
            joined.reserve(held);
            for (qsizetype i = 0; i < held; ++i) {
                if (begin[i] != '\n' && begin[i] != '\0')
                    joined.append(begin[i]);
            }
            // fail empties the buffer that begin points into, so the text is joined before this
            // call and stored after it.
            fail(Result::Http);
            m_strHttp = QString::fromUtf8(joined);
            return Result::Http;
        }
    }

    while (pendingBytes() > 0) {
        if (!m_pPacket)
            m_pPacket = std::make_unique<Packet>();
        const qsizetype held = pendingBytes();
        const auto status = m_parser.parse(*m_pPacket, m_baPending.constData() + m_nConsumed, held);
        if (status == PacketParser::Status::Malformed)
            return fail(Result::Broken);
        if (status == PacketParser::Status::Incomplete) {
            m_nNeeded = m_parser.needed();
            break;
        }
        m_nConsumed += qMin(m_parser.end(), held);
        // Both values must be read before reset() clears them, and all bookkeeping is finished
        // before the sink runs, because the sink may throw or call clear().
        m_bOweLineEnd = m_parser.trailerOwed();
        m_nOwedSeen = m_parser.trailerBytes();
        m_nNeeded = 0;
        m_parser.reset();
        std::unique_ptr<Packet> packet = std::move(m_pPacket);
        if (m_bKeepUnverified || packet->VerifyPacket())
            sink(std::move(packet));
        if (m_eState != Result::Ok)
            return m_eState; // the sink cleared or closed us
    }
    if (pendingBytes() == 0) {
        if (m_baPending.capacity() > kKeepCapacity)
            m_baPending = QByteArray();
        else
            m_baPending.resize(0);
        m_nConsumed = 0;
    }
    return Result::Ok;
}
