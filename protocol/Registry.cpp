#include "Registry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

namespace {

// The four keys become nested groups below the root's current group. Empty key names add no
// level, as opening a key by an empty name opens the same key.
QString valuePath(const QString& key1, const QString& key2, const QString& key3,
                  const QString& key4, const QString& valueName)
{
    QStringList parts;
    for (const QString* part : {&key1, &key2, &key3, &key4, &valueName}) {
        if (!part->isEmpty())
            parts << *part;
    }
    return parts.join(QLatin1Char('/'));
}

// Writes the value and reports as the result texts say; an empty result means the path
// could not be opened.
QString writeValue(QSettings& root, const QString& path, const QString& valueName,
                   const QVariant& value, const QString& openFailure)
{
    if (!root.isWritable())
        return openFailure;
    root.setValue(path, value);
    root.sync();
    if (root.status() != QSettings::NoError) {
        return QCoreApplication::translate("Registry", "Error setting %1 in registry: %2")
            .arg(valueName)
            .arg(int(root.status()));
    }
    return QCoreApplication::translate("Registry", "Registry value set.");
}

} // namespace

QString getRegString(QSettings& root, const QString& key1, const QString& key2, const QString& key3,
                     const QString& key4, const QString& valueName, const QString& defaultText)
{
    const QVariant value = root.value(valuePath(key1, key2, key3, key4, valueName));
    if (!value.isValid() || !value.canConvert<QString>())
        return defaultText;
    return value.toString();
}

QString setRegString(QSettings& root, const QString& key1, const QString& key2, const QString& key3,
                     const QString& key4, const QString& valueName, const QString& text)
{
    return writeValue(root, valuePath(key1, key2, key3, key4, valueName), valueName, text,
                      QString());
}

quint32 getRegDWORD(QSettings& root, const QString& key1, const QString& key2, const QString& key3,
                    const QString& key4, const QString& valueName, quint32 defaultNumber)
{
    const QVariant value = root.value(valuePath(key1, key2, key3, key4, valueName));
    bool ok = false;
    const quint32 number = value.toUInt(&ok);
    return ok ? number : defaultNumber;
}

QString setRegDWORD(QSettings& root, const QString& key1, const QString& key2, const QString& key3,
                    const QString& key4, const QString& valueName, quint32 number)
{
    return writeValue(root, valuePath(key1, key2, key3, key4, valueName), valueName, number,
                      QCoreApplication::translate("Registry", "Error opening registry."));
}
