// The messaging decoders on arbitrary bytes: a message parsed from them is read as a LOG
// page, an offline list, a find response and an online-users list, and the bytes as text go
// through date decoding and link marking. No crash, no read past the input, links inside
// the text.

#include "Packet.h"
#include "messaging/FindRules.h"
#include "messaging/LinkMarker.h"
#include "messaging/LogRules.h"
#include "messaging/MessageDate.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString text = QString::fromUtf8(bytes);
    const QList<LinkRange> links = MarkLinks(text);
    for (const LinkRange& link : links) {
        if (link.m_nStart < 0 || link.m_nEnd > text.size() || link.m_nStart >= link.m_nEnd)
            std::abort();
        (void)LinksContaining(links, link.m_nStart, link.m_nEnd);
        (void)LinkUrl(text, link);
    }
    static const QTimeZone berlin("Europe/Berlin");
    const QDateTime date = DecodeServerDate(text, berlin);
    if (date.isValid() && DecodeServerDate(EncodeServerDate(date), berlin) != date)
        std::abort();

    Packet packet;
    try {
        packet.FillFromBuffer(bytes, 0);
    } catch (const PacketIncompleteException&) {
        return 0;
    }
    const QString owner = QStringLiteral("me@example.org");
    const LogPage page = DecodeLogPage(packet, owner, berlin);
    for (const auto& record : page.m_records) {
        (void)StateIconFor(*record);
        (void)LogMessageText(record->MessageText());
    }
    (void)DecodeOfflineMessages(packet, owner, berlin);
    (void)DecodeFindResponse(packet);
    (void)DecodeOnlineUsers(packet);
    return 0;
}
