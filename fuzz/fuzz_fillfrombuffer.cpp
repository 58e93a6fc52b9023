// Packet::FillFromBuffer on arbitrary bytes: no crash, no read past the bytes, and a message
// that parses comes back the same through its own wire form.

#include "Packet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Held in an array of exactly the input's size, so ASan sees any read past it.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Packet packet;
    qsizetype end = 0;
    try {
        end = packet.FillFromBuffer(bytes, 0);
    } catch (const PacketIncompleteException&) {
        return 0;
    }
    if (end < 0 || end > bytes.size() + 1)
        std::abort();
    for (int i = 0; i < packet.ParamCount(); ++i) {
        if (packet.GetParamSize(i) != packet.m_listParams[i].m_pData.size())
            std::abort();
        (void)packet.GetPacketAtIndex(i);
    }

    QByteArray wire;
    packet.MakeBuffer(wire);
    Packet again;
    try {
        if (again.FillFromBuffer(wire, 0) != wire.size())
            std::abort();
    } catch (const PacketIncompleteException&) {
        std::abort();
    }
    if (again.ParamCount() != packet.ParamCount() || again.m_strCommand != packet.m_strCommand ||
        again.m_strFrom != packet.m_strFrom || again.m_strTime != packet.m_strTime)
        std::abort();
    for (int i = 0; i < packet.ParamCount(); ++i) {
        if (again.m_listParams[i].m_pData != packet.m_listParams[i].m_pData)
            std::abort();
    }
    return 0;
}
