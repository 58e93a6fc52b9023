// Builds a message with the installed headers, frames its wire form back into a message and
// prints what came through, so the caller sees the library both links and works.
#include <qvlib/Packet.h>
#include <qvlib/PacketFramer.h>

#include <cstdio>
#include <memory>

int main()
{
    Packet out;
    out.AddHeader(QStringLiteral("bob"), QStringLiteral("MESSAGE"), QStringLiteral("alice"));
    out.AddStringParam(QStringLiteral("hello from outside"));
    QByteArray wire;
    out.MakeBuffer(wire);

    PacketFramer framer;
    int count = 0;
    framer.feed(wire, [&](std::unique_ptr<Packet> in) {
        ++count;
        std::printf("%s\n", qPrintable(in->GetStringAtIndex(0)));
    });
    return count == 1 ? 0 : 1;
}
