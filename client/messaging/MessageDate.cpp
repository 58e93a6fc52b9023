/*
 * Converts between the server's six-number UTC dates and QDateTime and formats times for display;
 * a text that cannot be read comes out as an invalid QDateTime.
 */
#include "messaging/MessageDate.h"

#include <QRegularExpression>

#include <array>

QDateTime DecodeServerDate(const QString& text, const QTimeZone& zone)
{
    // Like scanf's "%d %d %d %d %d %d": any white space between six optionally signed numbers.
    static const QRegularExpression kSix(QStringLiteral(
        R"(^\s*([+-]?\d+)\s+([+-]?\d+)\s+([+-]?\d+)\s+([+-]?\d+)\s+([+-]?\d+)\s+([+-]?\d+))"));
    const QRegularExpressionMatch m = kSix.match(text);
    if (!m.hasMatch()) {
        return {};
    }
    std::array<int, 6> v{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // A number too big for int passes the pattern but fails here, and the whole date is
        // refused.
        v[size_t(i)] = m.capturedView(i + 1).toInt(&ok);
        if (!ok) {
            return {};
        }
    }
    // The text runs month, day, year, while QDate takes year, month, day.
    const QDate date(v[2], v[0], v[1]);
    if (!date.isValid()) {
        return {};
    }
    // Counted from midnight in 64 bits, so hour 25 becomes 01:00 of the next day and huge hours
    // cannot overflow.
    const qint64 seconds = qint64(v[3]) * 3600 + qint64(v[4]) * 60 + v[5];
    const QDateTime utc = QDateTime(date, QTime(0, 0), QTimeZone::utc()).addSecs(seconds);
    return utc.toTimeZone(zone);
}

QDateTime DecodeServerDate(const QString& text)
{
    return DecodeServerDate(text, QTimeZone::systemTimeZone());
}

QString EncodeServerDate(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(d.month())
        .arg(d.day())
        .arg(d.year())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString FormatLogDate(const QDateTime& time)
{
    // An invalid time gives an empty string.
    return time.toString(QStringLiteral("MM/dd/yy HH:mm:ss"));
}

QString FormatTimeLabel(const QDateTime& time, const QLocale& locale)
{
    return locale.toString(time.date(), QLocale::ShortFormat) + QStringLiteral(" - ") +
           locale.toString(time.time(), QStringLiteral("hh:mm AP"));
}
