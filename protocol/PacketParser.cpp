/*
 * Reads one message from bytes that may arrive in pieces: a protocol line, header lines up to an
 * empty one, then for each declared parameter a type and length line, its data and a closing line.
 * parse is a state machine that stores its stage and offset, so a call after Incomplete continues
 * where the last one stopped. incomplete records how many bytes the caller should collect first.
 * reset must come before the next message.
 */
#include "PacketParser.h"

#include "Packet.h"

#include <cstring>
#include <limits>

namespace {

bool isScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The common type words share one buffer each instead of a fresh copy per parameter.
QByteArray sharedTypeWord(const char* word, qsizetype size)
{
    static const QByteArray known[] = {QByteArray("string"), QByteArray("long"),
                                       QByteArray("buffer"), QByteArray("binary")};
    for (const QByteArray& k : known) {
        if (k.size() == size && std::memcmp(k.constData(), word, size_t(size)) == 0)
            return k;
    }
    return QByteArray(word, size);
}

} // namespace

// The result counts from data, not from the start of the span. A zero byte is looked for only
// ahead of the line feed, so the earlier of the two wins: in "ab", zero, "cd", line feed, the zero
// at 2 is returned and not the line feed at 5. An empty or negative span gives -1.
qsizetype PacketParser::FindLineEnd(const char* data, qsizetype from, qsizetype span)
{
    if (span <= 0)
        return -1;
    const char* begin = data + from;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(span)));
    const qsizetype lineSize = lf ? lf - begin : span;
    const char* zero = static_cast<const char*>(std::memchr(begin, '\0', size_t(lineSize)));
    if (zero)
        return zero - data;
    return lf ? lf - data : -1;
}

// "type: string - length: 5" gives the word "string", size 6 and length 5. Spaces between the
// parts are optional, but the word runs to the next space, so "type:string-length:5" takes
// "string-length:5" as the word and then fails for want of a dash.
bool PacketParser::ScanParamLine(const char* line, qsizetype size, const char*& type,
                                 qsizetype& typeSize, qint64& length)
{
    const char* p = line;
    const char* end = line + size;
    type = line;
    typeSize = 0;
    length = 0;
    auto skipSpace = [&] {
        while (p < end && isScanSpace(*p))
            ++p;
    };
    auto literal = [&](const char* text) {
        for (; *text; ++text, ++p) {
            if (p >= end || *p != *text)
                return false;
        }
        return true;
    };
    if (!literal("type:"))
        return false;
    skipSpace();
    const char* word = p;
    while (p < end && !isScanSpace(*p))
        ++p;
    if (p == word)
        return false;
    // Set before the remaining checks, because parse without limits still uses the word of a line
    // that fails later.
    type = word;
    typeSize = p - word;
    skipSpace();
    if (!literal("-"))
        return false;
    skipSpace();
    if (!literal("length:"))
        return false;
    skipSpace();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || *p < '0' || *p > '9')
        return false;
    constexpr qint64 kCeiling = qint64(1) << 40; // far past any length; keeps the sum exact
    qint64 value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = qMin(kCeiling, value * 10 + (*p - '0'));
    length = negative ? -value : value;
    return true;
}

void PacketParser::reset()
{
    m_eStage = Stage::ProtocolLine;
    m_nPos = 0;
    m_nNeeded = 0;
    m_nLeft = 0;
    m_bSawCount = false;
    m_bTrailerOwed = false;
    m_nTrailerBytes = 0;
    m_strType.clear();
    m_nLength = 0;
}

// With limits, a message that would need too many bytes is refused before they arrive: at offset
// 20 MiB, a 16 MiB parameter needs 36 MiB and fails a 32 MiB bound at once.
PacketParser::Status PacketParser::incomplete(qsizetype needed)
{
    m_nNeeded = needed;
    if (limits() && needed > limits()->maxMessageBytes)
        return Status::Malformed;
    return Status::Incomplete;
}

PacketParser::Status PacketParser::malformed()
{
    return Status::Malformed;
}

PacketParser::Status PacketParser::parse(Packet& packet, const char* data, qsizetype size)
{
    const qsizetype lineCap = limits() ? limits()->maxHeaderBytes : size;
    for (;;) {
        switch (m_eStage) {
        case Stage::ProtocolLine:
        case Stage::Header: {
            // The header is bounded as a whole; every line of it must end before the cap.
            const qsizetype span =
                limits() ? qMin(size, limits()->maxHeaderBytes) - m_nPos : size - m_nPos;
            const qsizetype eol = FindLineEnd(data, m_nPos, span);
            if (eol < 0) {
                // Once the cap is held without a line end, more bytes cannot help; below it, a
                // single further byte may end the line, hence size + 1.
                if (limits() && size >= limits()->maxHeaderBytes)
                    return malformed();
                return incomplete(size + 1);
            }
            const qsizetype begin = m_nPos;
            m_nPos = eol + 1;
            if (m_eStage == Stage::ProtocolLine) {
                m_eStage = Stage::Header; // the protocol line is not examined
                break;
            }
            // An empty line ends the header; one holding just a carriage return has size 1 and
            // does not. The count matters only if its line was seen, and a zero or negative count
            // completes the message here.
            if (eol == begin) {
                m_nLeft = m_bSawCount ? packet.m_nParamCount : 0;
                if (m_nLeft <= 0)
                    return Status::Complete;
                if (limits() && m_nLeft > limits()->maxParamCount)
                    return malformed();
                // Reserve only what the bytes held could possibly fill.
                packet.m_listParams.reserve(qMin<qsizetype>(m_nLeft, (size - m_nPos) / 2 + 1));
                m_eStage = Stage::ParamLine;
                break;
            }
            packet.InfoFromBytes(data + begin, eol - begin, &m_bSawCount);
            break;
        }
        case Stage::ParamLine: {
            // A parameter line the bytes have not completed yet: the message is not complete
            // (reading it as an empty line would invent parameters and lose the real ones).
            const qsizetype eol = FindLineEnd(data, m_nPos, qMin(size - m_nPos, lineCap));
            if (eol < 0) {
                if (limits() && size - m_nPos >= lineCap)
                    return malformed();
                return incomplete(size + 1);
            }
            const char* type = nullptr;
            qsizetype typeSize = 0;
            qint64 length = 0;
            const bool matched = ScanParamLine(data + m_nPos, eol - m_nPos, type, typeSize, length);
            // With limits, a line must match and keep to the word and length bounds. Without them,
            // an unmatched line passes as a parameter of length 0, the value ScanParamLine leaves
            // when it fails.
            if (limits()) {
                if (!matched || typeSize > limits()->maxTypeWord || length < 0 ||
                    length > limits()->maxParamLength)
                    return malformed();
            } else if (length < 0 || length > std::numeric_limits<qint32>::max()) {
                // Taken as unsigned, such a length exceeds any bytes held.
                m_nPos = eol + 1;
                return incomplete(std::numeric_limits<qsizetype>::max());
            }
            m_strType = sharedTypeWord(type, typeSize);
            m_nLength = length;
            m_nPos = eol + 1;
            m_eStage = Stage::ParamData;
            break;
        }
        case Stage::ParamData:
            // Data is taken by count, so line feeds inside it do not end it. At offset 60 with
            // length 100 and 90 bytes held, needed becomes 160 and the framer waits for that many.
            if (size - m_nPos < m_nLength)
                return incomplete(m_nPos + qsizetype(m_nLength));
            packet.AddParam(m_strType, qint32(m_nLength), data + m_nPos);
            m_nPos += qsizetype(m_nLength);
            m_eStage = Stage::ParamTrailer;
            break;
        case Stage::ParamTrailer: {
            const qsizetype eol = FindLineEnd(data, m_nPos, qMin(size - m_nPos, lineCap));
            if (eol < 0) {
                if (limits() && size - m_nPos >= lineCap)
                    return malformed();
                if (m_nLeft == 1) {
                    // The last parameter is complete even when its line end is still to come.
                    m_bTrailerOwed = true;
                    m_nTrailerBytes = size - m_nPos;
                    // With 200 bytes held the end becomes 201; PacketFramer clips it to 200 and
                    // discards the rest of the line in later feeds.
                    m_nPos = size + 1;
                    return Status::Complete;
                }
                return incomplete(size + 1);
            }
            m_nPos = eol + 1;
            if (--m_nLeft == 0)
                return Status::Complete;
            m_eStage = Stage::ParamLine;
            break;
        }
        }
    }
}
