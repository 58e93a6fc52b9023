#include "net/HttpText.h"

#include <QList>

namespace HttpText {

namespace {

const QString kEntryMarker = QStringLiteral("Quorvantis Server = ");
const QString kEntrySuffix = QStringLiteral(" - Status OK");
constexpr qsizetype kMaxHostLength = 255; // the longest host name DNS allows, and then some
constexpr qsizetype kPortDigitsRead = 12; // more digits than any port, so the value still caps

} // namespace

ServerList ParseGuidePage(const QString& text)
{
    ServerList list;
    if (!text.contains(u"200"))
        return list;
    // Each search goes on from where the last one ended, and an entry is read only as far as
    // its port needs, so a hostile page costs time in proportion to its length.
    qsizetype from = 0;
    qsizetype suffix = -1;
    qsizetype colon = -1;
    for (;;) {
        const qsizetype marker = text.indexOf(kEntryMarker, from);
        if (marker < 0)
            break;
        from = marker + kEntryMarker.size();
        // The text up to the next suffix, which may belong to a later entry; the host:port
        // reading stops at the first colon and the digits after it anyway.
        if (suffix < from)
            suffix = text.indexOf(kEntrySuffix, from);
        if (suffix < 0)
            break; // no later entry can have one either
        if (colon < from && colon != -2)
            colon = text.indexOf(QLatin1Char(':'), from);
        if (colon < 0) {
            colon = -2; // none in the rest of the text
            continue;
        }
        if (colon >= suffix || colon - from > kMaxHostLength)
            continue; // no colon in this entry, or a host no resolver would take
        const qsizetype end = qMin(suffix, colon + 1 + kPortDigitsRead);
        const ServerAddress entry = ServerAddress::FromText(text.mid(from, end - from));
        if (entry.IsValid())
            list.append(entry);
    }
    return list;
}

bool IsStatus200(const QByteArray& statusLine)
{
    // "HTTP/1.x 200 reason": the code is the second word. Judging the code alone keeps a
    // refusal whose headers happen to hold "200" (a length, a date) from passing as success.
    const QList<QByteArray> words = statusLine.simplified().split(' ');
    return words.size() >= 2 && words[0].startsWith("HTTP/") && words[1] == "200";
}

qint64 ContentLength(const QByteArray& headerLine)
{
    static const QByteArray name = "content-length:";
    if (headerLine.size() < name.size() || headerLine.left(name.size()).toLower() != name)
        return -1;
    bool ok = false;
    const qint64 length = headerLine.mid(name.size()).trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

} // namespace HttpText
