#include "messaging/LinkMarker.h"

#include <array>

namespace {
bool EndsLink(QChar c)
{
    // Line breaks as the text view reports them: line feed, carriage return, and the
    // paragraph and line separators of a rich-text document.
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool HasScheme(const QString& link)
{
    return link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           link.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}
} // namespace

QList<LinkRange> MarkLinks(const QString& text)
{
    static constexpr std::array<QLatin1String, 4> kPrefixes = {
        QLatin1String("http://"), QLatin1String("ftp://"), QLatin1String("www."),
        QLatin1String("web.")};

    QList<LinkRange> ranges;
    const qsizetype length = text.size();
    for (const QLatin1String prefix : kPrefixes) {
        qsizetype from = 0;
        for (int found = 0; found < kMaxLinksPerPrefix; ++found) {
            const qsizetype start = text.indexOf(prefix, from, Qt::CaseInsensitive);
            if (start < 0) {
                break;
            }
            qsizetype end = start + prefix.size();
            while (end < length && !EndsLink(text.at(end))) {
                ++end;
            }
            ranges.append({int(start), int(end)});
            // Going on from the end keeps a prefix from matching again inside its own link, and
            // moves the search forward even when nothing follows the prefix.
            from = end;
        }
    }
    return ranges;
}

QList<int> LinksContaining(const QList<LinkRange>& ranges, int selStart, int selEnd)
{
    QList<int> hits;
    for (int i = 0; i < ranges.size(); ++i) {
        // Both edges count, so an empty selection right after a link's last character still hits
        // it.
        if (selStart >= ranges[i].m_nStart && selEnd <= ranges[i].m_nEnd) {
            hits.append(i);
        }
    }
    return hits;
}

QUrl LinkUrl(const QString& text, const LinkRange& range)
{
    const QString link = text.mid(range.m_nStart, range.m_nEnd - range.m_nStart);
    return QUrl(HasScheme(link) ? link : QStringLiteral("http://") + link, QUrl::TolerantMode);
}
