/*
 * Builds message ids from a local time and a random number; one generator behind one mutex serves
 * all callers.
 */
#include "core/MessageId.h"

#include <QMutex>
#include <QRandomGenerator>

namespace {

QMutex g_randomLock;

QRandomGenerator& Generator()
{
    static QRandomGenerator generator;
    return generator;
}

} // namespace

void InitMessageIdRandom(quint32 value)
{
    const QMutexLocker lock(&g_randomLock);
    Generator() = QRandomGenerator(value);
}

QString MakeMessageId(const QDateTime& localNow)
{
    quint32 n = 0;
    {
        const QMutexLocker lock(&g_randomLock);
        // The bound itself is excluded, so 32767 is the highest draw; without padding, ids vary in
        // length.
        n = Generator().bounded(32768u);
    }
    return localNow.toString(QStringLiteral("MMddyyyyHHmmss")) + QString::number(n);
}

QString MakeMessageId()
{
    return MakeMessageId(QDateTime::currentDateTime());
}
