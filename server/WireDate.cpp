/*
 * Turns epoch seconds into the six-number wire text and back, working in UTC both ways so that the
 * host's time zone never shifts a value.
 */
#include "WireDate.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace WireDate {
QString Encode(qint64 unixSeconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC);
    const QDate d = t.date();
    const QTime c = t.time();
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(d.month())
        .arg(d.day())
        .arg(d.year())
        .arg(c.hour())
        .arg(c.minute())
        .arg(c.second());
}

qint64 Decode(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 6)
        return -1;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return -1;
    }
    // The wire puts the month first while QDate takes year, month, day: "1 2 1970 0 0 0" decodes
    // to 86400.
    const QDateTime t(QDate(v[2], v[0], v[1]), QTime(v[3], v[4], v[5]), Qt::UTC);
    return t.isValid() ? t.toSecsSinceEpoch() : -1;
}
} // namespace WireDate
