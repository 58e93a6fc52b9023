/*
 * Builds and reads messages whose header is lines of text and whose parameters are blocks of bytes
 * with an announced length. A sender fills the header fields, adds parameters and calls
 * MakeBuffer. On the way in, FillFromBuffer hands the bytes to a PacketParser, and InfoFromBytes
 * turns one header line into a field. The count declared by the header and the running count are
 * kept apart, so VerifyPacket can compare them once the parameters are in. Default sender and
 * version are static, shared by all packets.
 */
#include "Packet.h"

#include "PacketFramer.h"
#include "PacketParser.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <charconv>
#include <cstring>
#include <limits>

// Both statics are read when needed: the two-argument AddHeader takes the user name at the call, a
// constructor takes the version. Changing the version later leaves existing packets as they were.
QString Packet::m_strDefaultUsername;
QString Packet::m_strStaticVersion = QStringLiteral("2.0x");

namespace {

const char kProtocolLine[] = "Quorvantis/2.0\n";

bool isBlank(char c)
{
    // A fixed ASCII set, so no byte of a multi-byte UTF-8 sequence is ever taken for a blank.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void trim(const char*& begin, const char*& end)
{
    // Text of blanks only ends with begin equal to end, an empty range; the second loop then has
    // nothing to do.
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
}

// Header values are lower-cased byte-wise: UTF-8 sequences never hold ASCII bytes, so only
// ASCII letters change.
QString lowerAsciiText(const char* begin, const char* end)
{
    QVarLengthArray<char, 128> bytes(end - begin);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = begin[i];
        bytes[i] = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
    }
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// The word must be given in lower case, since only the line's side is folded: "From" matches
// "from".
bool keyIs(const char* begin, const char* end, const char* word)
{
    const qsizetype n = qsizetype(std::strlen(word));
    if (end - begin != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = begin[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
        if (c != word[i])
            return false;
    }
    return true;
}

// Leading decimal digits with an optional sign, as atoi reads them; out-of-range values clamp.
qint32 leadingInt(const char* begin, const char* end)
{
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    qint64 value = 0;
    for (; begin < end && *begin >= '0' && *begin <= '9'; ++begin) {
        value = value * 10 + (*begin - '0');
        // Holding the value at 2147483648, one above the largest qint32, keeps the next
        // multiplication by ten well inside qint64 however many digits follow. The extra one lets
        // "-2147483648" come out exact, while the same digits without a sign clamp to 2147483647.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            value = qint64(std::numeric_limits<qint32>::max()) + 1;
    }
    if (negative)
        value = -value;
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), value,
                         qint64(std::numeric_limits<qint32>::max())));
}

void appendNumber(QByteArray& array, qint64 n)
{
    // The longest qint64 takes 20 characters with its sign, so the conversion always fits.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    array.append(digits, result.ptr - digits);
}

// A header value is one line: a line feed or a zero byte inside it would end the line early
// and let the rest pose as header lines of its own, so both go out as spaces.
void appendHeaderLine(QByteArray& array, const char* key, qsizetype keySize, const QString& value)
{
    array.append(key, keySize);
    // Scanning starts after the key, so only the value's bytes are replaced.
    const qsizetype start = array.size();
    array.append(value.toUtf8());
    for (qsizetype i = start; i < array.size(); ++i) {
        if (array[i] == '\n' || array[i] == '\0')
            array[i] = ' ';
    }
    array.append('\n');
}

// N counts the literal's closing zero byte, hence N - 1 as the key's length.
template <qsizetype N>
void appendHeaderLine(QByteArray& array, const char (&key)[N], const QString& value)
{
    appendHeaderLine(array, key, N - 1, value);
}

template <qsizetype N> void appendHeaderLine(QByteArray& array, const char (&key)[N], qint32 value)
{
    array.append(key, N - 1);
    appendNumber(array, value);
    array.append('\n');
}

} // namespace

Packet::Packet() : m_strVersion(m_strStaticVersion) {}

// Copies by writing the source to its wire form and parsing that, so the copy holds what a
// receiver would read. A null source returns before the version is set.
Packet::Packet(const Packet* source)
{
    if (!source)
        return;
    m_strVersion = m_strStaticVersion;
    QByteArray wire;
    source->MakeBuffer(wire);
    try {
        FillFromBuffer(wire, 0);
    } catch (const PacketIncompleteException&) {
        // Only a source whose count field claims more parameters than it holds gets here;
        // the copy keeps the parameters that exist.
    }
    // InfoFromBytes knows no queue_status key, so the value is carried over directly.
    m_nQueueStatus = source->m_nQueueStatus;
}

Packet::~Packet() = default;

void Packet::AddHeader(const QString& to, const QString& command)
{
    AddHeader(to, command, m_strDefaultUsername);
}

void Packet::AddHeader(const QString& to, const QString& command, const QString& from)
{
    m_strFrom = from;
    m_strCommand = command;
    m_strTo = to;
    SetTime();
    m_nParamCount = ParamCount();
}

void Packet::AddFromField(const QString& text)
{
    m_strFrom = text;
}

void Packet::AddToField(const QString& text)
{
    m_strTo = text;
}

void Packet::AddTimeField(const QString& text)
{
    m_strTime = text;
}

void Packet::AddCommandField(const QString& text)
{
    m_strCommand = text;
}

void Packet::AddParamCountField(qint32 n)
{
    // -1 stands for the number of parameters held now; another value is taken as given, even if it
    // differs from that number.
    m_nParamCount = n == -1 ? ParamCount() : n;
}

QString Packet::SetTime()
{
    m_strTime = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss_MM/dd/yyyy"));
    return m_strTime;
}

void Packet::SetVersion(const QString& text)
{
    m_strStaticVersion = text;
}

void Packet::SetDefaultUsername(const QString& text)
{
    m_strDefaultUsername = text;
}

void Packet::SetQueueStatus(qint32 n)
{
    m_nQueueStatus = n;
}

qint32 Packet::GetQueueStatus() const
{
    return m_nQueueStatus;
}

QString Packet::getUsername() const
{
    return m_strUsername;
}

int Packet::InfoFromString(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    return InfoFromBytes(bytes.constData(), bytes.size(), nullptr);
}

// Returns 1 for a line it accepts, an empty one included, and 0 for a line without a colon or with
// an unknown key. The flag behind countLine is only ever set, never cleared, so the caller
// initialises it.
int Packet::InfoFromBytes(const char* line, qsizetype size, bool* countLine)
{
    if (size == 0)
        return 1;
    const char* end = line + size;
    // Only the first colon separates key from value, so a time such as 14:05:09 keeps its own
    // colons.
    const char* colon = static_cast<const char*>(std::memchr(line, ':', size_t(size)));
    if (!colon)
        return 0;
    const char* keyBegin = line;
    const char* keyEnd = colon;
    const char* valueBegin = colon + 1;
    const char* valueEnd = end;
    trim(keyBegin, keyEnd);
    trim(valueBegin, valueEnd);

    QString* field = nullptr;
    if (keyIs(keyBegin, keyEnd, "from"))
        field = &m_strFrom;
    else if (keyIs(keyBegin, keyEnd, "to"))
        field = &m_strTo;
    else if (keyIs(keyBegin, keyEnd, "version"))
        field = &m_strVersion;
    else if (keyIs(keyBegin, keyEnd, "time"))
        field = &m_strTime;
    else if (keyIs(keyBegin, keyEnd, "command"))
        field = &m_strCommand;
    if (field) {
        *field = lowerAsciiText(valueBegin, valueEnd);
        return 1;
    }
    if (keyIs(keyBegin, keyEnd, "parameter_count")) {
        m_nDeclaredParamCount = leadingInt(valueBegin, valueEnd);
        // The running count starts at the declared one and is recounted with every parameter
        // added. A declared -1 becomes the number held here, which can never equal -1, so such a
        // message does not verify.
        AddParamCountField(m_nDeclaredParamCount);
        if (countLine)
            *countLine = true;
        return 1;
    }
    return 0;
}

void Packet::AddParam(const QByteArray& type, qint32 size, const void* data)
{
    PacketParam& param = m_listParams.emplace_back();
    // A negative size counts as zero, giving an empty parameter.
    param.m_nSize = qMax(size, 0);
    param.m_strType = type;
    // Without data the parameter holds zero bytes of the announced size, so its size and its
    // bytes always agree.
    param.m_pData = data ? QByteArray(static_cast<const char*>(data), param.m_nSize)
                         : QByteArray(param.m_nSize, '\0');
    m_nParamCount = ParamCount();
}

void Packet::AddStringParam(const QString& text)
{
    static const QByteArray type("string");
    QByteArray bytes = text.toUtf8();
    PacketParam& param = m_listParams.emplace_back();
    // The announced size includes the closing zero byte: "abc" is sent as 4 bytes.
    param.m_nSize = qint32(bytes.size() + 1);
    param.m_strType = type;
    bytes.append('\0');
    param.m_pData = std::move(bytes);
    m_nParamCount = ParamCount();
}

void Packet::AddLongParam(qint32 value)
{
    static const QByteArray type("long");
    const quint32 u = quint32(value);
    // Least significant byte first on any machine, so 258 becomes 2, 1, 0, 0. Shifting an unsigned
    // value keeps negative numbers well defined.
    const char bytes[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff),
                           char((u >> 24) & 0xff)};
    AddParam(type, 4, bytes);
}

QString Packet::GetStringAtIndex(int i) const
{
    if (i < 0 || i >= ParamCount())
        return QString();
    const QByteArray& data = m_listParams[i].m_pData;
    // Text ends at the first zero byte, which drops the terminator AddStringParam adds; without
    // one, all the bytes are the text.
    const char* zero = static_cast<const char*>(std::memchr(data.constData(), 0, data.size()));
    return QString::fromUtf8(data.constData(), zero ? zero - data.constData() : data.size());
}

qint32 Packet::GetLongAtIndex(int i) const
{
    // A bad index gives -1, which a stored -1 gives too; callers who must tell them apart check
    // ParamCount first.
    if (i < 0 || i >= ParamCount())
        return -1;
    const QByteArray& data = m_listParams[i].m_pData;
    // A parameter shorter than four bytes reads as if padded with zero bytes.
    quint32 u = 0;
    for (int b = 0; b < 4 && b < data.size(); ++b)
        u |= quint32(quint8(data[b])) << (8 * b);
    return qint32(u);
}

const char* Packet::GetBufferAtIndex(int i) const
{
    if (i < 0 || i >= ParamCount())
        return nullptr;
    // The pointer belongs to the parameter and holds only while that parameter exists unchanged.
    return m_listParams[i].m_pData.constData();
}

qint32 Packet::GetParamSize(int i) const
{
    if (i < 0 || i >= ParamCount())
        return 0;
    return m_listParams[i].m_nSize;
}

void Packet::GetByteArrayAtIndex(int i, QByteArray& array) const
{
    // A bad index leaves the caller's array as it was.
    if (i >= 0 && i < ParamCount())
        array = m_listParams[i].m_pData;
}

void Packet::FillBufferAtIndex(int i, QByteArray& array) const
{
    GetByteArrayAtIndex(i, array);
}

// Never returns null: a bad index or bytes that do not parse give an empty packet.
std::unique_ptr<Packet> Packet::GetPacketAtIndex(int i) const
{
    auto packet = std::make_unique<Packet>();
    if (i < 0 || i >= ParamCount())
        return packet;
    const QByteArray bytes = m_listParams[i].m_pData;
    // A nested message comes from a peer as much as its carrier does, so the same bounds hold.
    static const PacketParseLimits limits = PacketFramer::peerLimits();
    PacketParser parser(&limits);
    // A failed parse may have filled part of the packet, so a fresh one is returned instead.
    if (parser.parse(*packet, bytes.constData(), bytes.size()) != PacketParser::Status::Complete)
        return std::make_unique<Packet>();
    return packet;
}

void Packet::RemoveParamAtIndex(int i)
{
    if (i >= 0 && i < ParamCount())
        m_listParams.removeAt(i);
    m_nParamCount = ParamCount();
}

void Packet::ClearParams()
{
    m_listParams.clear();
}

void Packet::MakeBuffer(QByteArray& array) const
{
    // Only an estimate to spare reallocations; text that grows in UTF-8 still fits, as the array
    // expands.
    qsizetype size = 160 + m_strFrom.size() + m_strTo.size() + m_strCommand.size();
    for (const PacketParam& param : m_listParams)
        size += 32 + param.m_strType.size() + param.m_pData.size();
    array.clear();
    array.reserve(size);
    array.append(kProtocolLine, sizeof kProtocolLine - 1);
    appendHeaderLine(array, "from: ", m_strFrom);
    appendHeaderLine(array, "to: ", m_strTo);
    appendHeaderLine(array, "version: ", m_strVersion);
    appendHeaderLine(array, "time: ", m_strTime);
    appendHeaderLine(array, "command: ", m_strCommand);
    // Writes the count field, not the list's size, so a count set through AddParamCountField goes
    // out as set.
    appendHeaderLine(array, "parameter_count: ", m_nParamCount);
    appendHeaderLine(array, "queue_status: ", m_nQueueStatus);
    // The empty line separates the header from the parameters.
    array.append('\n');
    // A string parameter "hi" goes out as "type: string - length: 3", a line feed, the two
    // letters, a zero byte and a closing line feed.
    for (const PacketParam& param : m_listParams) {
        array.append("type: ", 6);
        array.append(param.m_strType);
        array.append(" - length: ", 11);
        appendNumber(array, param.m_nSize);
        array.append('\n');
        // m_nSize is what the line announces; the bytes written always match it.
        const qsizetype held = qMin<qsizetype>(param.m_nSize, param.m_pData.size());
        array.append(param.m_pData.constData(), held);
        if (held < param.m_nSize)
            array.append(param.m_nSize - held, '\0');
        array.append('\n');
    }
}

qsizetype Packet::FillFromBuffer(const QByteArray& array, qsizetype start)
{
    return FillFromBuffer(array.constData(), array.size(), start);
}

qsizetype Packet::FillFromBuffer(const char* data, qsizetype size, qsizetype start)
{
    // The old parameters go before any check, so they are lost even when this throws.
    ClearParams();
    if (start < 0)
        start = 0;
    if (start >= size)
        throw PacketIncompleteException();
    PacketParser parser;
    if (parser.parse(*this, data + start, size - start) != PacketParser::Status::Complete)
        throw PacketIncompleteException();
    // The parser counts from start, so adding it gives a position in the caller's data, from which
    // the next read can go on.
    return start + parser.end();
}

int Packet::VerifyPacket() const
{
    // A header that declares 3 followed by two AddParam calls compares 3 with 2 and gives 0.
    return m_nDeclaredParamCount == m_nParamCount ? 1 : 0;
}

void Packet::StuffBuffer(QByteArray& array, qsizetype& pos, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    StuffBuffer(array, pos, bytes.constData(), bytes.size());
}

void Packet::StuffBuffer(QByteArray& array, qsizetype& pos, const char* bytes, qsizetype count)
{
    if (count <= 0)
        return;
    if (pos < 0)
        pos = 0;
    // Bytes are overwritten in place and the array grows only when they reach past its end: 5
    // bytes at position 3 of a 4-byte array make it 8 long and leave pos at 8.
    if (array.size() < pos + count)
        array.resize(pos + count);
    std::memcpy(array.data() + pos, bytes, size_t(count));
    pos += count;
}

QString Packet::ReadStringFromBuffer(const QByteArray& array, qsizetype& pos)
{
    if (pos < 0)
        pos = 0;
    if (pos >= array.size()) {
        // pos moves on even when nothing is left, as if an empty line had been read.
        ++pos;
        return QString();
    }
    const qsizetype end = PacketParser::FindLineEnd(array.constData(), pos, array.size() - pos);
    // FindLineEnd gives an index into the whole array, or a negative value when no line end
    // follows; the rest is then the line, and pos ends one past the array's size.
    const qsizetype stop = end < 0 ? array.size() : end;
    QString line = QString::fromUtf8(array.constData() + pos, stop - pos);
    pos = stop + 1;
    return line;
}

QByteArray Packet::ReadBufferFromBuffer(const QByteArray& array, qsizetype& pos, qsizetype count)
{
    // Subtracting pos rather than adding count cannot overflow for a huge count. The check for pos
    // beyond the size matters because ReadStringFromBuffer can leave it there. On a throw pos is
    // unchanged.
    if (pos < 0 || count < 0 || pos > array.size() || array.size() - pos < count)
        throw PacketIncompleteException();
    QByteArray bytes = array.mid(pos, count);
    pos += count;
    return bytes;
}
