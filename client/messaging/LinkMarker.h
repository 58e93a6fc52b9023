#pragma once

// Finds the links of a message text for the message text view, which colours them and opens
// them on a double click.

#include <QList>
#include <QString>
#include <QUrl>

struct LinkRange
{
    int m_nStart = 0; // first character of the link
    int m_nEnd = 0;   // one past its last character
    bool operator==(const LinkRange&) const = default;
};

// Each prefix ("http://", "ftp://", "www.", "web.", in this order, any case) is searched from
// the start of the text; a link runs from its prefix to the first space or line break after
// the prefix, or to the end. At most kMaxLinksPerPrefix links per prefix. A "www." inside an
// "http://" link is marked again, so the longer range comes first.
inline constexpr int kMaxLinksPerPrefix = 100;
QList<LinkRange> MarkLinks(const QString& text);

// Indexes of the ranges that hold the whole selection [selStart, selEnd), in list order: a
// double click opens each of them.
QList<int> LinksContaining(const QList<LinkRange>& ranges, int selStart, int selEnd);

// The address to open for a marked link; links without a scheme are web addresses.
QUrl LinkUrl(const QString& text, const LinkRange& range);
