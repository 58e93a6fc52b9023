/*
 * Tests the qvpacket command-line tool from outside: feeds its standard input and checks exit
 * code, standard output and standard error. capturedStream() builds a byte stream, mostly with
 * Packet, qvpacket() runs the tool and jsonLines() turns its output, one JSON object per line,
 * into objects to compare. The tests cover decoding, a round trip through encode, and unusual or
 * broken input. QV_BUILD_BIN must name the folder that holds the tool.
 */
#include "Packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

struct Run
{
    // Stays -1 when the tool could not be started, and is -1 after a crash, so it matches none of
    // the expected codes.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run qvpacket(const QString& mode, const QByteArray& input)
{
    QProcess process;
    process.start(qEnvironmentVariable("QV_BUILD_BIN") + "/qvpacket", {mode});
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Gives the tool its end of input; a tool that reads to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray wireOf(const Packet& p)
{
    QByteArray bytes;
    p.MakeBuffer(bytes);
    return bytes;
}

// A stream as a server sends it: plain, numeric, raw and nested parameters, a message that
// fails verification, and one without parameters.
QByteArray capturedStream()
{
    QByteArray stream;
    Packet message;
    message.AddHeader("friend@example.com", "MESSAGE", "Me@Example.com");
    message.AddStringParam(QStringLiteral("Grüße \U0001F600"));
    message.AddLongParam(-5);
    stream += wireOf(message);

    Packet block;
    block.AddHeader("me@example.com", "FILEBLOCK", "server");
    QByteArray bytes(5000, '\0');
    // 13 is odd, so the pattern passes through all 256 byte values before it repeats: index 19
    // gives 247, index 20 wraps from 260 to 4.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    block.AddParam("buffer", qint32(bytes.size()), bytes.constData());
    block.AddParam("string", 3, "a\0b"); // not a plain text: its bytes must survive
    stream += wireOf(block);

    Packet log;
    log.AddHeader("me@example.com", "LOGENTRY", "server");
    const QByteArray inner = wireOf(message);
    log.AddParam("binary", qint32(inner.size()), inner.constData());
    stream += wireOf(log);

    stream += "Quorvantis/2.0\ncommand: odd\nparameter_count: -1\n\n";

    Packet ping;
    ping.AddHeader("me", "PING", "server");
    stream += wireOf(ping);
    return stream;
}

QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> list;
    for (const QByteArray& line : out.split('\n')) {
        // The piece after the last newline is empty and skipped. A line that is not a JSON object
        // becomes an empty object and still counts.
        if (!line.isEmpty())
            list << QJsonDocument::fromJson(line).object();
    }
    return list;
}

} // namespace

class TestQvPacket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodePrintsEveryMessage()
    {
        const Run run = qvpacket("decode", capturedStream());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QList<QJsonObject> messages = jsonLines(run.out);
        // QCOMPARE leaves the test function when it fails, so the indexing below stays in range.
        QCOMPARE(messages.size(), 5);
        QStringList commands;
        for (const QJsonObject& m : messages)
            commands << m["command"].toString();
        QCOMPARE(commands, QStringList({"message", "fileblock", "logentry", "odd", "ping"}));

        const QJsonObject first = messages[0];
        QCOMPARE(first["from"].toString(), QStringLiteral("me@example.com"));
        const QJsonArray params = first["params"].toArray();
        QCOMPARE(params[0].toObject()["value"].toString(), QStringLiteral("Grüße \U0001F600"));
        // Four characters of one byte, two of two and one of four make 12 bytes of UTF-8; the size
        // is one more.
        QCOMPARE(params[0].toObject()["size"].toInt(), 13);
        QCOMPARE(params[1].toObject()["value"].toInt(), -5);
        QVERIFY(!params[0].toObject().contains("base64"));

        const QJsonArray blockParams = messages[1]["params"].toArray();
        QCOMPARE(blockParams[0].toObject()["size"].toInt(), 5000);
        QVERIFY(blockParams[0].toObject().contains("base64"));
        // Base64 of the three bytes 61 00 62, so the zero in the middle has survived.
        QCOMPARE(blockParams[1].toObject()["base64"].toString(), QStringLiteral("YQBi"));

        const QJsonObject nested =
            messages[2]["params"].toArray()[0].toObject()["message"].toObject();
        QCOMPARE(nested["command"].toString(), QStringLiteral("message"));

        QCOMPARE(messages[3]["declared_count"].toInt(), -1);
        QCOMPARE(messages[3]["param_count"].toInt(), 0);
    }

    void encodeThenDecodeGivesTheSameMessages()
    {
        const Run first = qvpacket("decode", capturedStream());
        QCOMPARE(first.exitCode, 0);
        const Run encoded = qvpacket("encode", first.out);
        QCOMPARE(encoded.exitCode, 0);
        const Run second = qvpacket("decode", encoded.out);
        QCOMPARE(second.exitCode, 0);
        // Parsed objects are compared, so the order of keys and the spacing do not matter.
        QCOMPARE(jsonLines(second.out), jsonLines(first.out));
    }

    void unusualInput()
    {
        const Run http = qvpacket("decode", "HTTP/1.0 404 Not Found\r\n\r\n");
        QCOMPARE(http.exitCode, 0);
        // The line feeds are gone while both carriage returns remain. value(0) gives an empty
        // object if nothing was printed, so the comparison fails instead of reading out of range.
        QCOMPARE(jsonLines(http.out).value(0)["http"].toString(),
                 QStringLiteral("HTTP/1.0 404 Not Found\r\r"));

        const Run broken =
            qvpacket("decode", "Quorvantis/2.0\nparameter_count: 1\n\ntype: buffer - length: -3\n");
        QCOMPARE(broken.exitCode, 1);
        QVERIFY(!broken.err.isEmpty());

        // The cut falls inside the first message. That is no failure by exit code, but the 40
        // leftover bytes are reported on standard error.
        const Run cut = qvpacket("decode", capturedStream().left(40));
        QCOMPARE(cut.exitCode, 0);
        QVERIFY(cut.out.isEmpty());
        QVERIFY(cut.err.contains("40 bytes"));

        // Input lines are counted from 1: the first is accepted and the second named in the error.
        const Run bad = qvpacket("encode", "{\"command\":\"x\"}\nnot json\n");
        QCOMPARE(bad.exitCode, 1);
        QVERIFY(bad.err.contains("line 2"));

        QCOMPARE(qvpacket("frobnicate", {}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestQvPacket)
#include "tst_qvpacket.moc"
