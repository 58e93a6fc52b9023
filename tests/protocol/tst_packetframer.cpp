/*
 * Checks that PacketFramer cuts a stream of bytes into the same packets however the reads happen
 * to divide it. Bytes go in through feed, which hands each finished packet to a sink, here mostly
 * a Collector, and returns Ok, Http or Broken for the stream as a whole. The tests build their
 * streams with Packet::MakeBuffer, or by hand where the bytes must be wrong, and use pendingBytes
 * to see what the framer still holds between reads.
 */
#include "PacketFramer.h"

#include <QTest>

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

// Owns the packets a framer delivers, in order of arrival. The function from sink holds a pointer
// to this object, so the Collector must outlive its use and stay where it is.
struct Collector
{
    std::vector<std::unique_ptr<Packet>> packets;
    PacketFramer::PacketSink sink()
    {
        return [this](std::unique_ptr<Packet> p) { packets.push_back(std::move(p)); };
    }
    QStringList commands() const
    {
        QStringList list;
        for (const auto& p : packets)
            list << p->m_strCommand;
        return list;
    }
};

// Feeds bytes in pieces of the given size and returns the last result.
PacketFramer::Result feedInPieces(PacketFramer& framer, const QByteArray& bytes, qsizetype piece,
                                  Collector& out)
{
    // Only the last result is returned, so an earlier Http or Broken shows only if the framer
    // keeps reporting it on later reads.
    PacketFramer::Result result = PacketFramer::Result::Ok;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        result = framer.feed(bytes.mid(at, piece), out.sink());
    return result;
}

} // namespace

class TestPacketFramer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deliversInOrderWhateverTheCut()
    {
        // The three messages have two parameters, none, and one long one, so the cuts fall in
        // header lines, on the blank line, in parameter lines and inside data. Cuts at 0 and at
        // the end also make one of the two reads empty, which must still give Ok.
        const QByteArray stream =
            wireOf("ONE", {"a", "bb"}) + wireOf("TWO", {}) + wireOf("THREE", {QString(300, 'x')});
        // Every split into two reads, and every uniform read size.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            PacketFramer framer;
            Collector out;
            QCOMPARE(framer.feed(stream.left(cut), out.sink()), PacketFramer::Result::Ok);
            QCOMPARE(framer.feed(stream.mid(cut), out.sink()), PacketFramer::Result::Ok);
            QCOMPARE(out.commands(), QStringList({"one", "two", "three"}));
            QCOMPARE(framer.pendingBytes(), 0);
        }
        for (qsizetype piece : {1, 2, 5, 7, 64, 1024}) {
            PacketFramer framer;
            Collector out;
            QCOMPARE(feedInPieces(framer, stream, piece, out), PacketFramer::Result::Ok);
            QCOMPARE(out.commands(), QStringList({"one", "two", "three"}));
            QCOMPARE(out.packets[2]->GetStringAtIndex(0), QString(300, 'x'));
        }
    }

    void lineAfterLastParameterIsDiscardedAcrossReads()
    {
        // The line after the last parameter is read and dropped wherever a read ends in it.
        QByteArray first = wireOf("ONE", {"a"});
        // Takes off the line feed that follows the data of "a", so "trailing junk" stands on that
        // same line and the next message starts after the junk's own line feed.
        first.chop(1);
        const QByteArray stream = first + "trailing junk\n" + wireOf("TWO", {"b"});
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            PacketFramer framer;
            Collector out;
            framer.feed(stream.left(cut), out.sink());
            framer.feed(stream.mid(cut), out.sink());
            QCOMPARE(out.commands(), QStringList({"one", "two"}));
            QCOMPARE(out.packets[1]->m_strFrom, QStringLiteral("me@example.com"));
            QCOMPARE(framer.pendingBytes(), 0);
        }
    }

    void deliversOnlyWhenComplete()
    {
        const QByteArray one = wireOf("MESSAGE", {"hello"});
        PacketFramer framer;
        Collector out;
        framer.feed(one.left(5), out.sink());
        QCOMPARE(out.packets.size(), size_t(0));
        QCOMPARE(framer.pendingBytes(), 5);
        // Header complete, parameter bytes cut.
        const qsizetype inParam = one.indexOf("hello") + 2;
        framer.feed(one.mid(5, inParam - 5), out.sink());
        QCOMPARE(out.packets.size(), size_t(0));
        framer.feed(one.mid(inParam), out.sink());
        QCOMPARE(out.packets.size(), size_t(1));
        QCOMPARE(out.packets[0]->GetStringAtIndex(0), QStringLiteral("hello"));
    }

    void httpReplyIsOneText()
    {
        const QByteArray reply = "HTTP/1.0 403 Forbidden\r\nServer: proxy\r\n\r\n<html>no</html>";
        PacketFramer framer;
        Collector out;
        QCOMPARE(framer.feed(reply, out.sink()), PacketFramer::Result::Http);
        // The text drops the line feeds and keeps the carriage returns, so "\r\n\r\n" shows as
        // "\r\r".
        QCOMPARE(framer.httpText(),
                 QStringLiteral("HTTP/1.0 403 Forbidden\rServer: proxy\r\r<html>no</html>"));
        QCOMPARE(out.packets.size(), size_t(0));
        QCOMPARE(framer.pendingBytes(), 0);
        // It stays that way until cleared.
        QCOMPARE(framer.feed(wireOf("X", {}), out.sink()), PacketFramer::Result::Http);
        framer.clear();
        QCOMPARE(framer.feed(wireOf("X", {}), out.sink()), PacketFramer::Result::Ok);
        QCOMPARE(out.packets.size(), size_t(1));

        // The rule looks at the first line only, in exact case, once it is whole.
        PacketFramer second;
        // "HT" alone could still begin an ordinary first line, so the framer answers Ok and
        // decides when the line feed arrives.
        QCOMPARE(second.feed(QByteArray("HT"), out.sink()), PacketFramer::Result::Ok);
        QCOMPARE(second.feed(QByteArray("TP/1.1 200 OK\n\n"), out.sink()),
                 PacketFramer::Result::Http);
        PacketFramer lower;
        // In lower case this is just an unexamined first line followed by a blank one, as with the
        // acceptance line in the next test.
        QCOMPARE(lower.feed(QByteArray("http/1.1 200 ok\n\n"), out.sink()),
                 PacketFramer::Result::Ok);
    }

    void acceptanceLineAndUnverifiedMessages()
    {
        PacketFramer framer;
        Collector out;
        framer.feed(QByteArray("Thank you! May I have another.\n\n"), out.sink());
        QCOMPARE(out.commands(), QStringList({""}));

        const QByteArray bad = "Quorvantis/2.0\ncommand: bad\nparameter_count: -1\n\n";
        // The count of -1 fails verification, so the packet is dropped without a word to the sink.
        // The stream isn't broken by it: its end is known, and the message behind it is still
        // delivered.
        framer.feed(bad + wireOf("GOOD", {}), out.sink());
        QCOMPARE(out.commands(), QStringList({"", "good"}));

        PacketFramer keeping;
        // With this set the same packet reaches the sink, which then has to check it with
        // VerifyPacket itself.
        keeping.setKeepUnverified(true);
        Collector all;
        keeping.feed(bad, all.sink());
        QCOMPARE(all.commands(), QStringList({"bad"}));
    }

    // Each row must end in Broken and not in waiting. Packet alone reports a negative length as
    // incomplete and reads a line off the pattern as length 0, so the framer has to refuse these
    // itself.
    void brokenPeers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Ends with the blank line after declaring one parameter, so whatever a row appends is
        // read as the parameter line.
        const QByteArray head = "Quorvantis/2.0\ncommand: x\nparameter_count: 1\n\n";
        // One over the cap is refused from the length line alone; no data follows it in this row.
        QTest::newRow("length over cap")
            << head + "type: buffer - length: " +
                   QByteArray::number(PacketFramer::kMaxParamLength + 1) + "\n";
        QTest::newRow("negative length") << head + "type: buffer - length: -5\nabc\n";
        QTest::newRow("type word of 28")
            << head + "type: " + QByteArray(28, 't') + " - length: 1\nx\n";
        QTest::newRow("line off the pattern") << head + "length: 3\nabc\n";
        QTest::newRow("endless header")
            << "Quorvantis/2.0\n" + QByteArray(PacketFramer::kMaxHeaderBytes, 'a');
        // Each line feed becomes "a\n", giving twice kMaxHeaderBytes in lines of two bytes. No
        // single line is long, so the limit has to count the header as a whole.
        QTest::newRow("many short header lines")
            << "Quorvantis/2.0\n" +
                   QByteArray(PacketFramer::kMaxHeaderBytes, '\n').replace('\n', "a\n");
        QTest::newRow("endless first line") << QByteArray(PacketFramer::kMaxHeaderBytes + 1, 'q');
        QTest::newRow("endless parameter line")
            << head + "type: buffer" + QByteArray(PacketFramer::kMaxHeaderBytes, ' ');
        QTest::newRow("too many parameters")
            << "Quorvantis/2.0\nparameter_count: " +
                   QByteArray::number(PacketFramer::kMaxParamCount + 1) + "\n\n";
    }

    void brokenPeers()
    {
        QFETCH(QByteArray, bytes);
        // One run in reads of 1000 bytes and one with everything at once, since a limit could
        // otherwise be noticed only on one of the two paths.
        for (qsizetype piece : {qsizetype(1000), bytes.size()}) {
            PacketFramer framer;
            Collector out;
            QCOMPARE(feedInPieces(framer, bytes, piece, out), PacketFramer::Result::Broken);
            QCOMPARE(out.packets.size(), size_t(0));
            QCOMPARE(framer.pendingBytes(), 0);
        }
    }

    void largeMessageInSmallReads()
    {
        // The pattern repeats every 251 bytes, which doesn't divide the 1024 of a read: each read
        // starts 20 further into it (1024 - 4 * 251), so a lost or repeated read shows up in the
        // comparison.
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i % 251);
        Packet p;
        p.AddHeader("x", "FILEBLOCK", "y");
        p.AddParam("buffer", qint32(block.size()), block.constData());
        QByteArray wire;
        p.MakeBuffer(wire);
        const QByteArray stream = wire + wireOf("AFTER", {});
        PacketFramer framer;
        Collector out;
        QCOMPARE(feedInPieces(framer, stream, 1024, out), PacketFramer::Result::Ok);
        QCOMPARE(out.commands(), QStringList({"fileblock", "after"}));
        QByteArray got;
        out.packets[0]->GetByteArrayAtIndex(0, got);
        QCOMPARE(got, block);

        // A smaller cap turns the same message away.
        PacketFramer strict(64 * 1024);
        Collector none;
        // The declared 1048576 bytes exceed the cap of 65536 early on, and the result is still
        // Broken after the last piece, so the state holds over the many reads in between.
        QCOMPARE(feedInPieces(strict, stream, 1024, none), PacketFramer::Result::Broken);
    }

    void movedFramerKeepsItsState()
    {
        const QByteArray one = wireOf("MESSAGE", {QString(500, 'q')});
        PacketFramer first;
        Collector out;
        // The message is over 500 bytes long, so 300 leave it half read and the moves below must
        // carry both the bytes and the place reached.
        first.feed(one.left(300), out.sink());
        PacketFramer moved = std::move(first);
        {
            PacketFramer scratch;
            // Covers move assignment in both directions. moved must accept a new value after being
            // moved from, and mustn't depend on scratch, which is gone by the next feed.
            scratch = std::move(moved);
            moved = std::move(scratch);
        }
        QCOMPARE(moved.feed(one.mid(300), out.sink()), PacketFramer::Result::Ok);
        QCOMPARE(out.commands(), QStringList({"message"}));
        QCOMPARE(out.packets[0]->GetStringAtIndex(0), QString(500, 'q'));
    }

    void sinkMayClear()
    {
        PacketFramer framer;
        int seen = 0;
        framer.feed(wireOf("A", {}) + wireOf("B", {}), [&](std::unique_ptr<Packet>) {
            ++seen;
            // Clearing from inside the sink happens while feed is still running. B came in the
            // same read and is thrown away with the rest, so feed has to stop there instead of
            // going on with bytes it held before the call.
            framer.clear();
        });
        QCOMPARE(seen, 1);
        QCOMPARE(framer.pendingBytes(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPacketFramer)
#include "tst_packetframer.moc"
