// QvSocket's receive path over a real loopback connection: the peer writes the input in
// pieces of random sizes and the socket frames them through OnReceive. No crash, and the
// socket either stays connected or was dropped for an HTTP reply or a broken peer.

#include "QvSocket.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class CountingSocket : public QvSocket
{
public:
    int m_nPackets = 0;
    int m_nHttp = 0;
    int m_nBroken = 0;

protected:
    void processPacket(Packet* packet) override
    {
        if (!packet->VerifyPacket())
            std::abort();
        Packet copy(packet); // what the client does with every message
        ++m_nPackets;
    }
    void processHTTP(const QString& text) override
    {
        ++m_nHttp;
        QvSocket::processHTTP(text);
    }
    void processBroken() override
    {
        ++m_nBroken;
        QvSocket::processBroken();
    }
};

struct Link
{
    QTcpServer server;
    std::unique_ptr<CountingSocket> client;
    QTcpSocket* peer = nullptr;
};

std::unique_ptr<Link> connectLink()
{
    auto link = std::make_unique<Link>();
    if (!link->server.listen(QHostAddress::LocalHost))
        std::abort();
    link->client = std::make_unique<CountingSocket>();
    link->client->Init();
    link->client->connectToHost(link->server.serverAddress(), link->server.serverPort());
    if (!link->client->waitForConnected(5000) || !link->server.waitForNewConnection(5000))
        std::abort();
    link->peer = link->server.nextPendingConnection();
    return link;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_qvsocket";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    FuzzedDataProvider provider(data, size);
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    auto link = connectLink();
    FuzzedDataProvider cuts(data, qMin<size_t>(size, 16));
    qsizetype at = 0;
    while (at < qsizetype(rest.size()) && link->client->isConnected()) {
        const qsizetype n =
            qMin<qsizetype>(cuts.ConsumeIntegralInRange<qsizetype>(1, 512), rest.size() - at);
        link->peer->write(rest.data() + at, n);
        link->peer->waitForBytesWritten(1000);
        at += n;
        // Let the client take exactly this piece before the next one is written.
        while (link->client->isConnected() &&
               link->client->receivedBytes() + link->client->bytesAvailable() < at &&
               link->client->waitForReadyRead(1000)) {
        }
        QCoreApplication::processEvents();
    }
    if (link->client->m_nHttp + link->client->m_nBroken > 1)
        std::abort();
    if ((link->client->m_nHttp + link->client->m_nBroken > 0) != !link->client->isConnected())
        std::abort();
    return 0;
}
