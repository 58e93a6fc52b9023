#pragma once

// Dates on the wire: six decimal integers separated by single spaces — month, day, year,
// hour, minute, second — in universal time.

#include <QString>

namespace WireDate {
QString Encode(qint64 unixSeconds);
qint64 Decode(const QString& text); // -1 when the text is not a date
} // namespace WireDate
