/*
 * Pits a QvSocket subclass against a plain QTcpSocket on the loopback interface, both in one
 * thread. init() gives each test a fresh connected pair: m_client is the side under test, m_peer
 * writes and reads raw bytes. What m_peer writes is framed by the client and reaches the recorded
 * lists through processPacket() or processHTTP(). Delivery needs the event loop, so the tests poll
 * with the QTRY macros instead of checking straight after a write.
 */
#include "QvSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

QByteArray wireOf(const QString& command, const QList<QString>& texts)
{
    Packet p;
    p.AddHeader("someone@example.com", command, "me@example.com");
    for (const QString& t : texts)
        p.AddStringParam(t);
    QByteArray bytes;
    p.MakeBuffer(bytes);
    return bytes;
}

// Keeps a copy of every delivered message, as the client's socket does.
class RecordingSocket : public QvSocket
{
public:
    std::vector<std::unique_ptr<Packet>> m_packets;
    QStringList m_http;
    // One-shot: processPacket() clears it while reading it, so a single message fails and the next
    // is recorded.
    bool m_bThrowOnce = false;
    QStringList commands() const
    {
        QStringList list;
        for (const auto& p : m_packets)
            list << p->m_strCommand;
        return list;
    }

protected:
    void processPacket(Packet* packet) override
    {
        // Throwing before the push_back leaves no entry for the failed message.
        if (std::exchange(m_bThrowOnce, false))
            throw std::runtime_error("hook failed");
        m_packets.push_back(std::make_unique<Packet>(packet));
    }
    void processHTTP(const QString& text) override
    {
        // Recorded before the base class runs, so the text is kept whatever that does to the
        // connection.
        m_http << text;
        QvSocket::processHTTP(text);
    }
};

} // namespace

class TestQvSocket : public QObject
{
    Q_OBJECT

    QTcpServer m_server;
    std::unique_ptr<RecordingSocket> m_client;
    QTcpSocket* m_peer = nullptr; // owned by m_server

    // Writes the bytes in pieces, each one read by the client before the next is written.
    void writeInPieces(const QByteArray& bytes, qsizetype piece)
    {
        qint64 delivered = 0;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            const QByteArray part = bytes.mid(at, piece);
            m_peer->write(part);
            QVERIFY(m_peer->waitForBytesWritten(5000));
            delivered += part.size();
            // The wait spins the event loop, which lets the client read in this same thread.
            // Without it the pieces could merge into one read. With 12 bytes and a piece of 5, the
            // parts are 5, 5 and 2.
            QTRY_VERIFY_WITH_TIMEOUT(m_client->receivedBytes() >= delivered, 10000);
        }
    }

private Q_SLOTS:
    void init()
    {
        // No port is given, so the system picks a free one and parallel runs do not collide.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_client = std::make_unique<RecordingSocket>();
        m_client->Init();
        m_client->connectToHost(m_server.serverAddress(), m_server.serverPort());
        QVERIFY(m_client->waitForConnected(5000));
        // The client can count as connected before the server object has accepted, so the event
        // loop must run until the connection is pending.
        QTRY_VERIFY(m_server.hasPendingConnections());
        m_peer = m_server.nextPendingConnection();
        QVERIFY(m_peer);
    }
    void cleanup()
    {
        m_client.reset();
        m_server.close();
        // m_server lives on for the next test, so its child socket is deleted here rather than
        // piling up. Deleting a child also takes it off its parent's list.
        delete m_peer;
        m_peer = nullptr;
    }

    void framesWhateverTheReadSize_data()
    {
        QTest::addColumn<int>("piece");
        // A piece of 1 cuts at every byte; 1 << 20 exceeds the stream, so one write carries all
        // four messages.
        for (int piece : {1, 5, 37, 1024, 1 << 20})
            QTest::addRow("%d", piece) << piece;
    }

    void framesWhateverTheReadSize()
    {
        QFETCH(int, piece);
        const QByteArray stream = wireOf("ONE", {"a"}) + wireOf("TWO", {QString(3000, 'z')}) +
                                  wireOf("THREE", {}) + wireOf("FOUR", {"x", "y"});
        writeInPieces(stream, piece);
        QTRY_COMPARE(m_client->m_packets.size(), size_t(4));
        // The commands went out in upper case and are expected in lower case in the received
        // packets.
        QCOMPARE(m_client->commands(), QStringList({"one", "two", "three", "four"}));
        QCOMPARE(m_client->m_packets[1]->GetStringAtIndex(0), QString(3000, 'z'));
        QCOMPARE(m_client->pendingBytes(), 0);
    }

    void partialMessageWaits()
    {
        const QByteArray one = wireOf("MESSAGE", {"hello"});
        writeInPieces(one.left(5), 5);
        QCOMPARE(m_client->pendingBytes(), 5);
        QVERIFY(m_client->m_packets.empty());
        // 5 + (size - 12) = size - 7, so this stops seven bytes short of the end and the message
        // must still be held back.
        writeInPieces(one.mid(5, one.size() - 12), 1 << 20);
        QVERIFY(m_client->m_packets.empty());
        writeInPieces(one.right(7), 1 << 20);
        QTRY_COMPARE(m_client->m_packets.size(), size_t(1));
        QCOMPARE(m_client->m_packets[0]->GetStringAtIndex(0), QStringLiteral("hello"));
    }

    void failingHookEndsOnlyThatNotification()
    {
        m_client->m_bThrowOnce = true;
        writeInPieces(wireOf("LOST", {}), 1 << 20);
        writeInPieces(wireOf("NEXT", {}), 1 << 20);
        QTRY_COMPARE(m_client->commands(), QStringList({"next"}));
        QCOMPARE(m_client->isConnected(), 1);
    }

    void httpReplyClosesTheConnection()
    {
        m_peer->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE(m_client->m_http.size(), 1);
        // Each line feed is dropped and each carriage return stays, so "\r\n\r\n" becomes "\r\r".
        QCOMPARE(m_client->m_http[0],
                 QStringLiteral("HTTP/1.1 502 Bad Gateway\rContent-Length: 0\r\r"));
        QVERIFY(m_client->m_packets.empty());
        QCOMPARE(m_client->isConnected(), 0);
        Packet p;
        p.AddHeader("SERVER", "PING");
        QCOMPARE(m_client->SendPacket(&p), 0);
    }

    void brokenPeerIsDropped()
    {
        QSignalSpy closed(m_client.get(), &QAbstractSocket::disconnected);
        // The start is well formed, but the declared length is huge. The client must hang up
        // rather than wait for 999999999 bytes.
        m_peer->write("Quorvantis/2.0\nparameter_count: 1\n\ntype: buffer - length: 999999999\n");
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(m_client->isConnected(), 0);
        QVERIFY(m_client->m_packets.empty());
        QVERIFY(m_client->m_http.isEmpty());
    }

    void sendsRequireInit()
    {
        QvSocket fresh;
        Packet p;
        QCOMPARE(fresh.SendPacket(&p), 0);
        QCOMPARE(fresh.SendYesMessage(), 0);
        QCOMPARE(fresh.isConnected(), 0);
    }

    void fixedRepliesByteForByte()
    {
        QCOMPARE(m_client->SendYesMessage(), 1);
        QCOMPARE(m_client->SendNoMessage(42), 1);
        const QByteArray expected = "Thank you! May I have another.\n\n"
                                    "Quorvantis/2.0 - No thank you.\n: 42\n";
        QCOMPARE(QByteArray("Thank you! May I have another.\n\n").size(), 32);
        QByteArray got;
        // The replies may arrive in one read or several. The expression runs again on each try, so
        // it has to append to got.
        QTRY_VERIFY((got += m_peer->readAll()).size() >= expected.size());
        QCOMPARE(got, expected);
    }

    void sendGoesOutInChunks()
    {
        QList<qint64> chunks;
        connect(m_client.get(), &QIODevice::bytesWritten, this, [&](qint64 n) { chunks << n; });
        QCOMPARE(m_client->SendString(QString(2500, 'a')), 1);
        // 2500 = 1024 + 1024 + 452. Compared before the next send, which would add entries of its
        // own.
        QCOMPARE(chunks, QList<qint64>({1024, 1024, 452}));

        Packet p;
        p.AddHeader("x", "MESSAGE", "y");
        p.AddStringParam("hi");
        QCOMPARE(m_client->SendPacket(&p), 1);
        QByteArray wire;
        p.MakeBuffer(wire);
        QByteArray got;
        QTRY_VERIFY((got += m_peer->readAll()).size() >= 2500 + wire.size());
        QCOMPARE(got.left(2500), QByteArray(2500, 'a'));
        Packet back;
        // Parsing starts at offset 2500, behind the plain text, and returns the offset just past
        // the packet, here the end of got.
        QCOMPARE(back.FillFromBuffer(got, 2500), got.size());
        QCOMPARE(back.GetStringAtIndex(0), QStringLiteral("hi"));
    }

    void sendOutOfTimeDropsTheConnection()
    {
        // Each chunk is followed by a 1 ms pause, so a megabyte cannot leave within 50 ms.
        m_client->setBlockingLimits(50, QvSocket::kReadLimitMs);
        QSignalSpy closed(m_client.get(), &QAbstractSocket::disconnected);
        // 1 << 20 characters make 1024 chunks, so the pauses alone take about a second. The result
        // -1 stands for running out of time, where 0 is a refused send.
        QCOMPARE(m_client->SendString(QString(1 << 20, 'b')), -1);
        QCOMPARE(m_client->isConnected(), 0);
        // The signal may already have come during SendString(), and wait() would then wait for a
        // second one.
        QVERIFY(closed.size() == 1 || closed.wait(5000));
        QTRY_COMPARE(m_peer->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(m_peer->readAll().size() < (1 << 20));
    }

    void readStringKeepsCarriageReturn()
    {
        m_peer->write("HTTP/1.0 200 Connection established\r\n");
        m_peer->write(wireOf("AFTER", {}));
        QVERIFY(m_peer->waitForBytesWritten(5000));
        QString line;
        m_client->ReadString(line);
        QCOMPARE(line, QStringLiteral("HTTP/1.0 200 Connection established\r"));
        // What followed the line is framed afterwards, as if it had just arrived.
        QTRY_COMPARE(m_client->commands(), QStringList({"after"}));
        // The line begins like an HTTP reply, but ReadString() took it out of the stream before
        // framing, so processHTTP() is not called.
        QVERIFY(m_client->m_http.isEmpty());
    }

    void receiveExactCount()
    {
        char bytes[8] = {};
        QCOMPARE(m_client->Receive(bytes, 0), 0);
        m_peer->write("abc");
        QVERIFY(m_peer->waitForBytesWritten(5000));
        m_peer->write("defghij");
        QVERIFY(m_peer->waitForBytesWritten(5000));
        // Eight bytes span both writes: "abc" and five of the next seven. The remaining "ij" must
        // be kept for the following call.
        QCOMPARE(m_client->Receive(bytes, 8), 8);
        QCOMPARE(QByteArray(bytes, 8), QByteArray("abcdefgh"));
        QCOMPARE(m_client->Receive(bytes, 2), 2);
        QCOMPARE(QByteArray(bytes, 2), QByteArray("ij"));
    }

    void blockingReadsTimeOut()
    {
        m_client->setBlockingLimits(QvSocket::kSendLimitMs, 100);
        QString line;
        m_peer->write("no line end");
        QVERIFY(m_peer->waitForBytesWritten(5000));
        QVERIFY_THROWS_EXCEPTION(QvSocketException, m_client->ReadString(line));
        char bytes[4];
        // Eleven bytes were sent, yet this read of four is expected to time out: the failed
        // ReadString() leaves nothing behind for it.
        QVERIFY_THROWS_EXCEPTION(QvSocketException, m_client->Receive(bytes, 4));
        m_peer->abort();
        QTRY_COMPARE(m_client->state(), QAbstractSocket::UnconnectedState);
        QVERIFY_THROWS_EXCEPTION(QvSocketException, m_client->Receive(bytes, 4));
    }
};

QTEST_GUILESS_MAIN(TestQvSocket)
#include "tst_qvsocket.moc"
