#pragma once

// Resumable parser of one message in wire form. Packet::FillFromBuffer runs it once over bytes
// it holds; PacketFramer keeps one alive across reads so a message arriving in many pieces is
// scanned once, not again from its start at every read. Internal to QvLib.

#include <QByteArray>
#include <QtGlobal>

class Packet;

// Bounds for bytes from a peer. Without them (FillFromBuffer) only the bytes held bound the work.
struct PacketParseLimits
{
    qint64 maxParamLength;    // longest parameter accepted
    qsizetype maxHeaderBytes; // header (protocol line to empty line), and any one parameter line
    qint64 maxMessageBytes;   // whole message
    qint32 maxParamCount;     // declared parameter count
    int maxTypeWord;          // characters of a type word
};

class PacketParser
{
public:
    enum class Status
    {
        Complete,
        Incomplete,
        Malformed,
    };

    // The limits are copied, so a parser (and whatever holds one) can be moved freely.
    explicit PacketParser(const PacketParseLimits* limits = nullptr)
        : m_limits(limits ? *limits : PacketParseLimits{}), m_bLimited(limits != nullptr)
    {
    }

    // Starts over at a new message.
    void reset();
    bool atStart() const { return m_eStage == Stage::ProtocolLine; }

    // data points at the message's first byte, size is how many bytes are held from there. The
    // packet must be the same object on every call for one message.
    Status parse(Packet& packet, const char* data, qsizetype size);

    // After Complete: the position just past the message, relative to data; one past size when
    // the line feed after the last parameter was not there yet.
    qsizetype end() const { return m_nPos; }
    // After Complete: the line after the last parameter was not finished by the bytes held;
    // trailerBytes() of it were there. A stream reader discards the rest of it on arrival.
    bool trailerOwed() const { return m_bTrailerOwed; }
    qsizetype trailerBytes() const { return m_nTrailerBytes; }
    // After Incomplete: parsing again cannot make progress before this many bytes are held.
    qsizetype needed() const { return m_nNeeded; }

    // Scans "type: %s - length: %d" with the C library's scanf rules. Returns false when the
    // pattern stops before the length; type gets the word when the pattern reached it.
    static bool ScanParamLine(const char* line, qsizetype size, const char*& type,
                              qsizetype& typeSize, qint64& length);
    // Position of the first line feed or zero byte in [from, from + span), or -1.
    static qsizetype FindLineEnd(const char* data, qsizetype from, qsizetype span);

private:
    enum class Stage
    {
        ProtocolLine,
        Header,
        ParamLine,
        ParamData,
        ParamTrailer,
    };

    Status incomplete(qsizetype needed);
    const PacketParseLimits* limits() const { return m_bLimited ? &m_limits : nullptr; }
    Status malformed();

    PacketParseLimits m_limits;
    bool m_bLimited;
    Stage m_eStage = Stage::ProtocolLine;
    qsizetype m_nPos = 0;
    qsizetype m_nNeeded = 0;
    qint32 m_nLeft = 0; // parameters still to read
    bool m_bSawCount = false;
    bool m_bTrailerOwed = false;
    qsizetype m_nTrailerBytes = 0;
    QByteArray m_strType;
    qint64 m_nLength = 0;
};
