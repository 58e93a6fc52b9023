#pragma once

// Four functions that read and write one value four key levels below a root. The root is a
// settings store; the four keys become nested groups in it. The store keeps no empty groups,
// so only a written value leaves its path behind; a reader changes nothing.

#include "QvLibExport.h"

#include <QString>

class QSettings;

QVLIB_EXPORT QString getRegString(QSettings& root, const QString& key1, const QString& key2,
                                  const QString& key3, const QString& key4,
                                  const QString& valueName, const QString& defaultText);
QVLIB_EXPORT QString setRegString(QSettings& root, const QString& key1, const QString& key2,
                                  const QString& key3, const QString& key4,
                                  const QString& valueName, const QString& text);
QVLIB_EXPORT quint32 getRegDWORD(QSettings& root, const QString& key1, const QString& key2,
                                 const QString& key3, const QString& key4, const QString& valueName,
                                 quint32 defaultNumber);
QVLIB_EXPORT QString setRegDWORD(QSettings& root, const QString& key1, const QString& key2,
                                 const QString& key3, const QString& key4, const QString& valueName,
                                 quint32 number);
