/*
 * Builds packets that can be handed to another thread without serialising them. AsSent() leaves
 * its source unchanged and passes each header through AsHeaderValue(), while Take() strips its
 * source. Both return a new packet that the caller owns, and no state is kept between calls.
 */
#include "net/PacketCopy.h"

#include "Packet.h"

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// What a header value becomes on the way through the wire form.
QString AsHeaderValue(const QString& value)
{
    QString text = value;
    for (QChar& c : text) {
        // Replacing comes before trimming, so a line feed at either end disappears and an inner
        // one stays as a space: "\nAb C\r" becomes "ab c". Letters outside A-Z keep their case.
        if (c == u'\n' || c == u'\0')
            c = u' ';
        else if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    qsizetype begin = 0;
    qsizetype end = text.size();
    // An all-blank value stops here with begin == end and gives an empty string.
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return begin == 0 && end == text.size() ? text : text.sliced(begin, end - begin);
}

} // namespace

namespace PacketCopy {

std::unique_ptr<Packet> AsSent(const Packet& packet)
{
    auto copy = std::make_unique<Packet>();
    copy->m_strFrom = AsHeaderValue(packet.m_strFrom);
    copy->m_strTo = AsHeaderValue(packet.m_strTo);
    copy->m_strVersion = AsHeaderValue(packet.m_strVersion);
    copy->m_strTime = AsHeaderValue(packet.m_strTime);
    copy->m_strCommand = AsHeaderValue(packet.m_strCommand);
    copy->m_listParams = packet.m_listParams; // implicitly shared: no bytes are copied here
    for (PacketParam& param : copy->m_listParams) {
        // Resizing detaches the shared bytes, so the source packet's parameter keeps its own
        // length.
        if (param.m_pData.size() != param.m_nSize)
            param.m_pData.resize(param.m_nSize, '\0');
    }
    // The declared count is the source's own figure; the actual one is recounted from the copied
    // list.
    copy->m_nDeclaredParamCount = packet.m_nParamCount;
    copy->m_nParamCount = copy->ParamCount();
    copy->m_nQueueStatus = packet.m_nQueueStatus;
    return copy;
}

std::unique_ptr<Packet> Take(Packet& packet)
{
    auto taken = std::make_unique<Packet>();
    taken->m_listParams = std::move(packet.m_listParams);
    taken->m_strCommand = std::move(packet.m_strCommand);
    taken->m_strFrom = std::move(packet.m_strFrom);
    taken->m_strTo = std::move(packet.m_strTo);
    taken->m_strTime = std::move(packet.m_strTime);
    taken->m_nParamCount = packet.m_nParamCount;
    taken->m_strVersion = std::move(packet.m_strVersion);
    taken->m_nQueueStatus = packet.m_nQueueStatus;
    taken->m_strUsername = std::move(packet.m_strUsername);
    taken->m_nDeclaredParamCount = packet.m_nDeclaredParamCount;
    packet.m_listParams.clear();
    packet.m_nParamCount = 0;
    return taken;
}

} // namespace PacketCopy
