#pragma once

// The server's dates: six decimal integers "month day year hour minute second" in universal
// time. They are shown in local time by the zone's own rules for that date, so daylight
// saving and half-hour offsets come out right on every date.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Invalid when the text does not hold six integers naming a real date. Hour, minute and
// second values past their range roll into the following day.
QDateTime DecodeServerDate(const QString& text, const QTimeZone& zone);
QDateTime DecodeServerDate(const QString& text); // in the system's zone

// The same six integers for a moment, in universal time.
QString EncodeServerDate(const QDateTime& time);

// The log's Date column: MM/dd/yy HH:mm:ss.
QString FormatLogDate(const QDateTime& time);

// The message window's time label: the locale's short date, " - ", then hh:mm AM/PM.
QString FormatTimeLabel(const QDateTime& time, const QLocale& locale = QLocale());
