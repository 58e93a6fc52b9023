/*
 * Checks how a Packet turns into bytes with MakeBuffer and back with FillFromBuffer, or one header
 * line at a time with InfoFromString. The tests either compare the bytes with a literal or pass
 * them to a second Packet and look at its fields, so both directions are held to the same wire
 * form. The version and the default sender are static in Packet and so shared by the tests, which
 * is why init sets them again before each one. Later tests cover indexes that are not held, the
 * parameter counts, copying, and messages carried inside a parameter.
 */
#include "Packet.h"

#include <QTest>

namespace {

QByteArray wireOf(const Packet& packet)
{
    QByteArray bytes;
    packet.MakeBuffer(bytes);
    return bytes;
}

// Each line passed in brings its own line feed, so the one added here makes the blank line that
// ends a header: "command: x\n" becomes "Quorvantis/2.0\ncommand: x\n\n".
QByteArray header(const QByteArray& lines)
{
    return "Quorvantis/2.0\n" + lines + "\n";
}

} // namespace

class TestPacket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and data row. Some tests set version 3.00 or a
    // default sender; without the reset, the literal "version: 2.0x" below would depend on the
    // order of the tests.
    void init()
    {
        Packet::SetVersion(QStringLiteral("2.0x"));
        Packet::SetDefaultUsername(QString());
    }

    void emptyPacketWireFormAndParse()
    {
        Packet p;
        p.AddFromField("a@b");
        p.AddToField("SERVER");
        // A fixed time keeps the expected bytes constant. The version, parameter_count and
        // queue_status lines appear although no call here adds them.
        p.AddTimeField("10:20:30_07/21/1999");
        p.AddCommandField("PING");
        const QByteArray expected = "Quorvantis/2.0\nfrom: a@b\nto: SERVER\nversion: 2.0x\n"
                                    "time: 10:20:30_07/21/1999\ncommand: PING\n"
                                    "parameter_count: 0\nqueue_status: 1\n\n";
        QCOMPARE(wireOf(p), expected);

        Packet q;
        // The return value is the position after the message, here the whole array because nothing
        // follows the blank line.
        QCOMPARE(q.FillFromBuffer(expected, 0), expected.size());
        QCOMPARE(q.ParamCount(), 0);
        QCOMPARE(q.VerifyPacket(), 1);
        // Reading lowers the case of the recipient and the command, although the bytes hold SERVER
        // and PING. Code that compares these fields after a read must use lower case.
        QCOMPARE(q.m_strTo, QStringLiteral("server"));
        QCOMPARE(q.m_strCommand, QStringLiteral("ping"));
        QCOMPARE(q.m_strTime, QStringLiteral("10:20:30_07/21/1999"));
    }

    void parameterWireForm()
    {
        Packet p;
        p.AddStringParam("abc");
        p.AddLongParam(-2);
        p.AddStringParam(QString());
        const QByteArray wire = wireOf(p);
        // The sizes are given because the data holds zero bytes, which would end a plain literal
        // early. A string's length counts its terminating zero, so "abc" has length 4 and an empty
        // string 1; -2 is written low byte first as fe ff ff ff. The line feed after the data
        // isn't part of the length.
        const QByteArray params = QByteArray("type: string - length: 4\nabc\0\n", 30) +
                                  QByteArray("type: long - length: 4\n\xfe\xff\xff\xff\n", 28) +
                                  QByteArray("type: string - length: 1\n\0\n", 27);
        QVERIFY(wire.endsWith("queue_status: 1\n\n" + params));
        QCOMPARE(p.GetParamSize(2), 1);
        QCOMPARE(p.GetStringAtIndex(2), QString());
        QCOMPARE(p.GetLongAtIndex(1), -2);

        // A size without data gives zero bytes of that size; a short "long" reads zero-padded.
        p.AddParam("buffer", 3, nullptr);
        QByteArray bytes;
        p.GetByteArrayAtIndex(3, bytes);
        QCOMPARE(bytes, QByteArray(3, '\0'));
        // The two bytes are the low half of the value: 0x01 + 0x02 * 256 = 0x0201, with the two
        // missing high bytes taken as zero.
        p.AddParam("long", 2, "\x01\x02");
        QCOMPARE(p.GetLongAtIndex(4), 0x0201);
    }

    void roundTripKeepsParametersAndReturnsEnd()
    {
        Packet p;
        // The arguments are recipient, command, sender, in that order; the check of m_strFrom
        // below relies on it.
        p.AddHeader("Friend@Example.com", "MESSAGE", "Me@Example.com");
        const QString text = QStringLiteral("Grüße – 你好 \U0001F600");
        p.AddStringParam(text);
        p.AddLongParam(123456789);
        // Multiplying by 7 steps through all 256 byte values, zero and line feed among them, so
        // the block survives only if its end is found by length and not by searching for a line
        // end.
        QByteArray block(50000, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 7);
        p.AddParam("buffer", qint32(block.size()), block.constData());
        // A type word of 27 characters must come back whole, even on a parameter with no data. The
        // framer's tests refuse one of 28.
        p.AddParam(QByteArray(27, 't'), 0, nullptr);

        const QByteArray wire = wireOf(p);
        Packet q;
        QCOMPARE(q.FillFromBuffer(wire, 0), wire.size());
        QCOMPARE(q.VerifyPacket(), 1);
        QCOMPARE(q.ParamCount(), 4);
        QCOMPARE(q.GetStringAtIndex(0), text);
        QCOMPARE(q.GetLongAtIndex(1), 123456789);
        QByteArray out;
        q.GetByteArrayAtIndex(2, out);
        QCOMPARE(out, block);
        QCOMPARE(q.m_listParams[2].m_strType, QByteArray("buffer"));
        QCOMPARE(q.m_listParams[3].m_strType, QByteArray(27, 't'));
        QCOMPARE(q.m_strFrom, QStringLiteral("me@example.com"));

        // Parsing from an offset returns a position in the whole array.
        const QByteArray two = wire + wire;
        // Reading starts at the second copy, yet the result is two.size() and not wire.size(), so
        // a caller can pass it on as the next offset without adding anything.
        QCOMPARE(q.FillFromBuffer(two, wire.size()), two.size());
    }

    // The yield column is what InfoFromString returns: 1 for an empty line or a key it takes in, 0
    // for a line it passes over.
    void headerLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("yield");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("time");

        QTest::newRow("empty") << "" << 1 << ""
                               << ""
                               << "";
        QTest::newRow("no colon") << "Quorvantis/2.0" << 0 << ""
                                  << ""
                                  << "";
        QTest::newRow("capitals and spaces")
            << "FROM:  Alice@Example.COM " << 1 << "alice@example.com"
            << ""
            << "";
        QTest::newRow("command lowered") << "command: MESSAGE" << 1 << ""
                                         << "message"
                                         << "";
        // Only the first colon separates key from value; the later ones belong to the time.
        QTest::newRow("colons kept") << "time: 10:20:30_07/21/1999" << 1 << ""
                                     << ""
                                     << "10:20:30_07/21/1999";
        QTest::newRow("tab and carriage return") << "\tfrom\t:\tBob\r" << 1 << "bob"
                                                 << ""
                                                 << "";
        // Only the ASCII letters change case: the S of Straße is lowered while Ä, Ö and Ü stay
        // capitals.
        QTest::newRow("non-ASCII untouched")
            << QStringLiteral("from: ÄÖÜ-Straße") << 1 << QStringLiteral("ÄÖÜ-straße") << ""
            << "";
        QTest::newRow("other key") << "subject: hello" << 0 << ""
                                   << ""
                                   << "";
        QTest::newRow("queue_status ignored") << "queue_status: 0" << 0 << ""
                                              << ""
                                              << "";
    }

    void headerLines()
    {
        QFETCH(QString, line);
        QFETCH(int, yield);
        Packet p;
        QCOMPARE(p.InfoFromString(line), yield);
        QTEST(p.m_strFrom, "from");
        QTEST(p.m_strCommand, "command");
        QTEST(p.m_strTime, "time");
        // Holds for each row, including the one whose line says "queue_status: 0".
        QCOMPARE(p.GetQueueStatus(), 1);
    }

    // The number is read from the leading digits. Text without any gives 0, and a value too large
    // for an int stops at 2147483647 instead of wrapping round.
    void parameterCountLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << "3" << 3;
        QTest::newRow("leading digits") << "12abc" << 12;
        QTest::newRow("none") << "abc" << 0;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("overflow clamps") << "99999999999" << 2147483647;
    }

    void parameterCountLine()
    {
        QFETCH(QString, value);
        QFETCH(int, count);
        Packet p;
        QCOMPARE(p.InfoFromString("parameter_count: " + value), 1);
        QCOMPARE(p.m_nDeclaredParamCount, count);
        // A declared -1 is kept in m_nDeclaredParamCount, where verification can find it, while
        // m_nParamCount becomes 0, the number of parameters this new packet holds.
        QCOMPARE(p.m_nParamCount, count == -1 ? 0 : count);
    }

    void receivedHeaderRules()
    {
        // queue_status is not read back; a declared -1 fails verification.
        Packet p;
        p.FillFromBuffer(header("queue_status: 0\nparameter_count: -1\n"), 0);
        QCOMPARE(p.GetQueueStatus(), 1);
        QCOMPARE(p.ParamCount(), 0);
        // Both counts are 0 here and would agree, so it is the declared -1 that makes verification
        // fail.
        QCOMPARE(p.VerifyPacket(), 0);

        // Without a parameter_count line what follows the header is not a parameter.
        const QByteArray noCount =
            header("command: x\n") + QByteArray("type: string - length: 2\na\0\n", 28);
        Packet q;
        // The result stops right after the blank line. The 28 parameter bytes stay unread, and a
        // caller going on from there would meet them as the start of the next message.
        QCOMPARE(q.FillFromBuffer(noCount, 0), header("command: x\n").size());
        QCOMPARE(q.ParamCount(), 0);
        QCOMPARE(q.VerifyPacket(), 1);

        // Stray text before the header is tolerated: the first line is never examined.
        Packet r;
        // The blank line after "garbage" ends the header, so "command: y" lies beyond it and the
        // command stays empty.
        r.FillFromBuffer(header("garbage\n\ncommand: y\n"), 0);
        QCOMPARE(r.m_strCommand, QString());
    }

    void everyCutIsIncomplete()
    {
        Packet p;
        p.AddHeader("SERVER", "LOGIN", "me");
        p.AddStringParam("abc");
        p.AddParam("buffer", 3, "xyz");
        const QByteArray wire = wireOf(p);
        // Every cut before the last parameter's bytes are whole is incomplete; the line feed
        // after the last parameter may still be missing.
        for (qsizetype cut = 0; cut < wire.size() - 1; ++cut) {
            // A new packet for each cut, so that fields filled before the exception can't help the
            // next attempt.
            Packet q;
            QVERIFY_THROWS_EXCEPTION(PacketIncompleteException,
                                     q.FillFromBuffer(wire.left(cut), 0));
        }
        Packet q;
        // The position returned counts the line feed that hasn't arrived, so it is one more than
        // the number of bytes passed in. Callers must allow for a result just past the end of
        // their data.
        QCOMPARE(q.FillFromBuffer(wire.left(wire.size() - 1), 0), wire.size());
        QCOMPARE(q.ParamCount(), 2);
    }

    void unusualParameterLines()
    {
        // A line off the pattern gives a parameter of length 0; a negative or huge length can
        // never be satisfied by the bytes held.
        Packet p;
        p.FillFromBuffer(header("parameter_count: 1\n") + "nonsense\n\n", 0);
        QCOMPARE(p.ParamCount(), 1);
        QCOMPARE(p.GetParamSize(0), 0);

        // 4294967295 would turn into -1 if it were squeezed into 32 signed bits. Both lengths
        // report missing bytes, not bad data, so a caller that simply waits for more would wait
        // forever; PacketFramer refuses such lengths itself.
        for (const QByteArray& length : {QByteArray("-1"), QByteArray("4294967295")}) {
            Packet q;
            const QByteArray bytes =
                header("parameter_count: 1\n") + "type: buffer - length: " + length + "\nab\n";
            QVERIFY_THROWS_EXCEPTION(PacketIncompleteException, q.FillFromBuffer(bytes, 0));
        }
    }

    // An index that isn't held never throws. Strings come back empty and sizes 0, but a missing
    // long gives -1, which a parameter really holding -1 gives too; check ParamCount where the
    // difference matters.
    void missingIndexes()
    {
        Packet p;
        p.AddStringParam("x");
        QCOMPARE(p.GetStringAtIndex(1), QString());
        QCOMPARE(p.GetStringAtIndex(-1), QString());
        QCOMPARE(p.GetLongAtIndex(5), -1);
        QCOMPARE(p.GetBufferAtIndex(1), nullptr);
        QCOMPARE(p.GetParamSize(1), 0);
        QByteArray kept("kept");
        // The caller's array is left as it was, not emptied, so old contents remain after a miss.
        p.FillBufferAtIndex(1, kept);
        QCOMPARE(kept, QByteArray("kept"));
        auto nested = p.GetPacketAtIndex(3);
        QVERIFY(nested);
        QCOMPARE(nested->ParamCount(), 0);
    }

    void countsFollowParameters()
    {
        Packet p;
        p.AddStringParam("a");
        p.AddStringParam("b");
        // A count given explicitly is taken as it is, whatever the packet holds; -1 asks for the
        // real number, here 2.
        p.AddParamCountField(7);
        QCOMPARE(p.m_nParamCount, 7);
        p.AddParamCountField(-1);
        QCOMPARE(p.m_nParamCount, 2);
        p.RemoveParamAtIndex(0);
        QCOMPARE(p.m_nParamCount, 1);
        QCOMPARE(p.GetStringAtIndex(0), QStringLiteral("b"));
        p.RemoveParamAtIndex(9);
        QCOMPARE(p.m_nParamCount, 1);
        p.ClearParams();
        QCOMPARE(p.ParamCount(), 0);
        // ClearParams empties the list but leaves m_nParamCount at the 1 it had after the last
        // removal.
        QCOMPARE(p.m_nParamCount, 1);
    }

    void copyGoesThroughWireForm()
    {
        Packet::SetVersion("3.00");
        Packet source;
        source.AddHeader("SERVER", "REGISTER", "New@User");
        source.AddStringParam("Secret Name");
        source.SetQueueStatus(0);
        Packet copy(&source);
        QCOMPARE(copy.m_strCommand, QStringLiteral("register"));
        QCOMPARE(copy.m_strTo, QStringLiteral("server"));
        QCOMPARE(copy.m_strFrom, QStringLiteral("new@user"));
        QCOMPARE(copy.m_strTime, source.m_strTime);
        QCOMPARE(copy.m_strVersion, QStringLiteral("3.00"));
        // Reading ignores queue_status, so the 0 can't come from the wire form and has to be
        // carried over separately. The lowered command above shows the other fields did pass
        // through it.
        QCOMPARE(copy.GetQueueStatus(), 0);
        QCOMPARE(copy.GetStringAtIndex(0), QStringLiteral("Secret Name"));
        QCOMPARE(copy.VerifyPacket(), 1);

        Packet none(nullptr);
        QCOMPARE(none.m_strVersion, QString());
        QCOMPARE(none.ParamCount(), 0);

        // A count field claiming more than is held does not make the copy throw.
        source.AddParamCountField(5);
        // The copy keeps the one parameter it could read before the bytes ran out, although five
        // were claimed.
        Packet partial(&source);
        QCOMPARE(partial.ParamCount(), 1);
    }

    void defaultsAndTime()
    {
        Packet::SetDefaultUsername("me@here");
        Packet::SetVersion("3.00");
        Packet p;
        p.AddStringParam("x");
        // Without a third argument the sender is the default username. The time comes from the
        // clock, so only its shape is checked below.
        p.AddHeader("SERVER", "PING");
        QCOMPARE(p.m_strFrom, QStringLiteral("me@here"));
        QCOMPARE(p.m_strVersion, QStringLiteral("3.00"));
        QCOMPARE(p.m_nParamCount, 1);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d_\\d\\d/\\d\\d/\\d{4}$")
                    .match(p.m_strTime)
                    .hasMatch());
        QCOMPARE(p.getUsername(), QString());
    }

    void headerValuesStayOneLine()
    {
        Packet p;
        // Line feeds and zero characters become spaces. If the line feed were kept, the rest of
        // the recipient would be read as a header line of its own, declaring 9 parameters that
        // aren't there.
        p.AddHeader("x@y\nparameter_count: 9", "MESSAGE", QString("a") + QChar(0) + "b");
        const QByteArray wire = wireOf(p);
        Packet q;
        QCOMPARE(q.FillFromBuffer(wire, 0), wire.size());
        QCOMPARE(q.m_strTo, QStringLiteral("x@y parameter_count: 9"));
        QCOMPARE(q.m_strFrom, QStringLiteral("a b"));
        QCOMPARE(q.VerifyPacket(), 1);
    }

    void nestedMessage()
    {
        Packet inner;
        inner.AddHeader("Friend", "MESSAGE", "Me");
        inner.AddStringParam("hello");
        const QByteArray innerWire = wireOf(inner);
        Packet outer;
        outer.AddHeader("SERVER", "SENDTOMANY", "Me");
        // The inner message travels as plain bytes with an explicit length, so its own blank line
        // and line feeds don't disturb the outer one.
        outer.AddParam("binary", qint32(innerWire.size()), innerWire.constData());

        Packet received;
        received.FillFromBuffer(wireOf(outer), 0);
        auto nested = received.GetPacketAtIndex(0);
        QCOMPARE(nested->m_strCommand, QStringLiteral("message"));
        QCOMPARE(nested->GetStringAtIndex(0), QStringLiteral("hello"));

        // Cut-short nested bytes give an empty packet rather than an exception.
        Packet cut;
        // Twenty bytes cover the 15 of the first line and 5 of the next, so the inner header never
        // reaches its blank line.
        cut.AddParam("binary", 20, innerWire.constData());
        auto none = cut.GetPacketAtIndex(0);
        QCOMPARE(none->ParamCount(), 0);
        QCOMPARE(none->m_strCommand, QString());
    }

    // The first line isn't examined and the second is blank, so the text reads as a complete
    // header with no command and no parameters, and it verifies.
    void acceptanceLineIsAnEmptyMessage()
    {
        const QByteArray yes = "Thank you! May I have another.\n\n";
        Packet p;
        QCOMPARE(p.FillFromBuffer(yes, 0), yes.size());
        QCOMPARE(p.m_strCommand, QString());
        QCOMPARE(p.VerifyPacket(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
