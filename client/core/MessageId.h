#pragma once

// Message ids: the local time as "MMddyyyyHHmmss" followed by a random number from 0 to
// 32767 in decimal. Ids are only compared for equality (receipts, log entries, transfer keys,
// private conference names).

#include <QDateTime>
#include <QString>

// Starts the id generator from a value; start-up passes the current time.
void InitMessageIdRandom(quint32 value);

QString MakeMessageId();
QString MakeMessageId(const QDateTime& localNow);
