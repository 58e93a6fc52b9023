/*
 * Turns offered names into relative paths, finds free file names and formats the four texts of a
 * transfer row. The functions keep no state between calls: UnusedPath learns which paths are
 * occupied through its callback, and UpdateDisplayTexts works from the Progress it is given and
 * the texts of the previous call. Path helpers accept both separators whatever the platform, since
 * names come from peers.
 */
#include "filexfer/FileTransferRules.h"

#include "filexfer/FileTransferTexts.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace FileTransferRules {

bool IsActive(State state)
{
    return state == State::Waiting || state == State::Running || state == State::Held;
}

namespace {
bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Empty parts are kept, so "a//b" gives "a", "" and "b"; SafeRelativeName filters them out with
// IsUsable.
QStringList Components(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return name.split(separators);
}

bool IsUsable(const QString& component)
{
    return !component.isEmpty() && component != QLatin1String(".") &&
           component != QLatin1String("..");
}

bool BeginsWithDrive(const QString& name)
{
    return name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter();
}
} // namespace

QString LastComponent(const QString& name)
{
    for (qsizetype i = name.size(); i > 0; --i) {
        // i is one past the character tested, so mid(i) starts just after the separator. A name
        // that ends in a separator gives an empty text.
        if (IsSeparator(name[i - 1]))
            return name.mid(i);
    }
    return name;
}

QString SafeRelativeName(const QString& offered)
{
    const QStringList parts = Components(offered);
    // Tested on the raw name, because the filtering below drops the empty part that a leading
    // separator leaves and the ".." parts that show climbing.
    const bool absolute =
        (!offered.isEmpty() && IsSeparator(offered[0])) || BeginsWithDrive(offered);
    const bool climbs = parts.contains(QStringLiteral(".."));
    QStringList kept;
    for (const QString& part : parts) {
        if (IsUsable(part))
            kept.append(part);
    }
    if (kept.isEmpty())
        return QString();
    // "../x/y.txt" becomes "y.txt", while "a\.\b.txt" is neither absolute nor climbing and becomes
    // "a/b.txt".
    if (absolute || climbs) {
        QString last = kept.last();
        // "C:name" keeps the name without its drive.
        if (kept.size() == 1 && BeginsWithDrive(last))
            last = last.mid(2);
        return last;
    }
    return kept.join(QLatin1Char('/'));
}

QString FolderOf(const QString& path)
{
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut);
}

QString UnusedPath(const QString& path, const std::function<bool(const QString&)>& taken)
{
    if (!taken(path))
        return path;
    const qsizetype nameStart = path.size() - LastComponent(path).size();
    // The last dot may belong to a folder: in "dir.d/file" it lies before nameStart, so the number
    // goes at the end of the name.
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    if (dot <= nameStart)
        dot = path.size();
    for (int n = 2;; ++n) {
        // Only the number goes through arg(), so a "%1" in the path stays as it is. "a/b.txt"
        // gives "a/b (2).txt" first.
        const QString candidate = path.left(dot) + QStringLiteral(" (%1)").arg(n) + path.mid(dot);
        if (!taken(candidate))
            return candidate;
    }
}

QString ClockText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Whole days are dropped: 90061 seconds show as "01:01:01".
    const qint64 hours = (seconds / 3600) % 24;
    const qint64 minutes = (seconds / 60) % 60;
    return QString::asprintf("%02lld:%02lld:%02lld", hours, minutes, seconds % 60);
}

bool UpdateDisplayTexts(DisplayTexts& texts, const Progress& p)
{
    // The status text itself marks a row as final, so later calls change nothing.
    if (texts.m_strStatus == FileTransferText::Finished() ||
        texts.m_strStatus == FileTransferText::Cancelled())
        return false;
    const DisplayTexts before = texts;
    switch (p.state) {
    case State::Waiting:
    case State::Held:
        texts.m_strStatus = FileTransferText::Waiting();
        break;
    case State::Finished:
        texts.m_strStatus = FileTransferText::Finished();
        break;
    case State::Cancelled:
        texts.m_strStatus = FileTransferText::Cancelled();
        break;
    case State::Running:
        break;
    }
    // Before the first block only the status can change; the figures need a start time.
    if (p.startTime == 0)
        return texts != before;

    const qint64 elapsed = std::max<qint64>(0, p.now - p.startTime);
    const double done = double(p.bytesDone);
    // A 0-byte file is complete from the start; nothing is shown beyond 100 %.
    const double fraction = p.size > 0 ? std::clamp(done / double(p.size), 0.0, 1.0) : 1.0;
    // With 51200 of 204800 bytes after 10 seconds, fraction is 0.25, rate 5.00 and remaining 10 /
    // 0.25 * 0.75 = 30 seconds. The zero tests here and below avoid dividing by zero.
    const double rate = elapsed > 0 ? done / 1024.0 / double(elapsed) : 0.0;
    // Without a byte done there is nothing to extrapolate from.
    const qint64 remaining =
        fraction > 0.0 ? qint64(std::trunc(double(elapsed) / fraction * (1.0 - fraction))) : 0;

    texts.m_strRate = QString::asprintf("%.2f K/sec", rate);
    texts.m_strTime = ClockText(elapsed) + QStringLiteral(" / ") + ClockText(remaining);
    texts.m_strSize = QString::asprintf("%.0f / %.0f", done / 1024.0,
                                        double(std::max<qint64>(0, p.size)) / 1024.0);
    // The conversion truncates, so 99.9 % shows as 99 and 100 appears only once all bytes are
    // done.
    if (p.state == State::Running)
        texts.m_strStatus = FileTransferText::Completed(int(fraction * 100.0));
    return texts != before;
}

} // namespace FileTransferRules
