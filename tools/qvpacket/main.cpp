// qvpacket: the protocol's debugging tool. "decode" frames a byte stream from standard input
// and prints each message as one line of JSON; "encode" reads such lines and writes the wire
// form to standard output.

#include "PacketFramer.h"
#include "PacketJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("qvpacket", text);
}

int usage()
{
    QTextStream(stderr) << tr("usage: qvpacket decode < stream > messages.jsonl\n"
                              "       qvpacket encode < messages.jsonl > stream\n");
    return 2;
}

int decode()
{
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    // Lives across the whole loop, since a chunk may end in the middle of a message.
    PacketFramer framer;
    framer.setKeepUnverified(true);
    // Compact output has no line breaks inside a message, which encode depends on because it reads
    // one message per line. The packet is owned here and freed once it is printed.
    const auto print = [&out](std::unique_ptr<Packet> packet) {
        out.write(QJsonDocument(PacketJson::toJson(*packet)).toJson(QJsonDocument::Compact));
        out.write("\n");
    };
    for (;;) {
        const QByteArray bytes = in.read(64 * 1024);
        if (bytes.isEmpty())
            break;
        switch (framer.feed(bytes, print)) {
        case PacketFramer::Result::Ok:
            continue;
        // HTTP ends the run as a success after one object; the input behind it is not read.
        case PacketFramer::Result::Http:
            out.write(QJsonDocument(QJsonObject{{"http", framer.httpText()}})
                          .toJson(QJsonDocument::Compact));
            out.write("\n");
            return 0;
        case PacketFramer::Result::Broken:
            // Puts the messages decoded so far on standard output before the error appears on
            // standard error.
            out.flush();
            QTextStream(stderr) << tr("the stream breaks the framing rules; stopped\n");
            return 1;
        }
    }
    if (framer.pendingBytes() > 0) {
        QTextStream(stderr)
            << tr("%1 bytes at the end do not finish a message\n").arg(framer.pendingBytes());
    }
    return 0;
}

int encode()
{
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        // An empty error doubles as the go-ahead for fromJson. If it is set, packet stays null,
        // and bad JSON and a bad message share one report below.
        QString error = parseError.error == QJsonParseError::NoError && document.isObject()
                            ? QString()
                            : tr("not a JSON object");
        std::unique_ptr<Packet> packet;
        if (error.isEmpty())
            packet = PacketJson::fromJson(document.object(), error);
        if (!packet) {
            QTextStream(stderr) << tr("line %1: %2\n").arg(lineNumber).arg(error);
            return 1;
        }
        QByteArray wire;
        packet->MakeBuffer(wire);
        // Messages follow each other with no separator. Those from earlier lines are still written
        // when a later line stops the run.
        out.write(wire);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return usage();
    if (args[1] == QLatin1String("decode"))
        return decode();
    if (args[1] == QLatin1String("encode"))
        return encode();
    return usage();
}
