// Packets handed between the threads without the wire form: the outgoing copy reads exactly as
// the copy through the wire form did, and a received packet moves whole.

#include "Packet.h"
#include "net/PacketCopy.h"

#include <QTest>

namespace {

// Turns a packet into its serialised bytes, so two packets can be compared whole with one
// QCOMPARE.
QByteArray Wire(const Packet& packet)
{
    QByteArray bytes;
    packet.MakeBuffer(bytes);
    return bytes;
}

} // namespace

class TestPacketCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The version is static in Packet, so one call before the first test covers the packets built
    // in both tests.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    // Rows hold inputs only. The expected result is whatever the copy through the wire form gives
    // for the same input.
    void asSentMatchesTheWireForm_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("command");
        QTest::newRow("plain") << "SERVER" << "Ann@Example.COM" << "NEWLONGPREFS";
        QTest::newRow("blanks around") << " \tBob@x.org \r" << "ann@x" << " MESSAGE ";
        // The explicit length 3 keeps the zero byte and the b behind it; without a length the
        // string would end after a.
        QTest::newRow("line feed and zero inside") << "bob\n@x" << QString::fromLatin1("a\0b", 3) << "PING";
        QTest::newRow("only ASCII letters change") << QString::fromUtf8("ÉLÈVE@École.FR")
                                                   << QString::fromUtf8("ÄNN@x") << "Away";
        QTest::newRow("empty") << "" << "" << "";
    }
    void asSentMatchesTheWireForm()
    {
        QFETCH(QString, to);
        QFETCH(QString, from);
        QFETCH(QString, command);
        Packet packet;
        packet.AddHeader(to, command, from);
        packet.AddStringParam(QStringLiteral("Hello, World"));
        packet.AddLongParam(-7);
        packet.AddParam("buffer", 4, "abcdefgh"); // announces fewer bytes than it is given
        // Puts eight bytes behind a parameter whose size stays 4, whatever AddParam kept of them.
        // The copy must go by the size and hand out abcd only.
        packet.m_listParams.last().m_pData = "abcdefgh";
        // A size of 3 with no data behind it: both copies must write this parameter alike.
        packet.AddParam("binary", 3, nullptr);
        packet.SetQueueStatus(0);

        const std::unique_ptr<Packet> copy = PacketCopy::AsSent(packet);
        const Packet throughWire(&packet);
        QCOMPARE(Wire(*copy), Wire(throughWire));
        QCOMPARE(copy->m_strTo, throughWire.m_strTo);
        QCOMPARE(copy->m_strFrom, throughWire.m_strFrom);
        QCOMPARE(copy->m_strCommand, throughWire.m_strCommand);
        QCOMPARE(copy->GetQueueStatus(), 0);
        QCOMPARE(copy->ParamCount(), 4);
        QCOMPARE(copy->GetParamSize(2), 4);
        QCOMPARE(QByteArray(copy->GetBufferAtIndex(2), 4), QByteArray("abcd"));
        // The caller's packet is its own still.
        packet.AddStringParam(QStringLiteral("later"));
        // The source now has a fifth parameter while the copy stays at four, so the two share no
        // list.
        QCOMPARE(copy->ParamCount(), 4);
        // Any change AsSent makes to the address belongs in the copy; the source keeps the text as
        // given.
        QCOMPARE(packet.m_strTo, to);
    }

    void takeMovesTheWholePacket()
    {
        Packet sent;
        sent.AddHeader(QStringLiteral("ann@x"), QStringLiteral("MESSAGE"), QStringLiteral("bob@x"));
        sent.AddStringParam(QStringLiteral("id"));
        sent.AddStringParam(QStringLiteral("text"));
        Packet received;
        QVERIFY(received.FillFromBuffer(Wire(sent), 0) > 0);
        // Must be read before Take, which leaves the received packet without parameters.
        const QByteArray before = Wire(received);

        const std::unique_ptr<Packet> taken = PacketCopy::Take(received);
        QCOMPARE(Wire(*taken), before);
        QCOMPARE(taken->GetStringAtIndex(1), QStringLiteral("text"));
        QCOMPARE(received.ParamCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPacketCopy)
#include "tst_packetcopy.moc"
