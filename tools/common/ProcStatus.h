#pragma once

// The resident memory of a process from /proc, for the load tools and benchmarks that report it.

#include <QByteArray>
#include <QFile>
#include <QString>

// Resident set size in KiB, or -1 when the process cannot be read.
inline qint64 RssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
