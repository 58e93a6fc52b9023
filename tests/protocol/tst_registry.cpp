/*
 * Checks the getReg and setReg functions on an INI file in a temporary directory: defaults for
 * missing or unusable values, unchanged round trips, and a store that cannot be written. init()
 * deletes the file before each test and data row, so no value carries over.
 */
#include "Registry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestRegistry : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString iniPath() const { return m_dir.filePath("root.ini"); }

private Q_SLOTS:
    void init() { QFile::remove(iniPath()); }

    void readersFallBack()
    {
        QSettings root(iniPath(), QSettings::IniFormat);
        QCOMPARE(getRegString(root, "A", "B", "C", "D", "Name", "fallback"),
                 QStringLiteral("fallback"));
        QCOMPARE(getRegDWORD(root, "A", "B", "C", "D", "Number", 77u), 77u);
        QCOMPARE(setRegString(root, "A", "B", "C", "D", "Name", "not a number"),
                 QStringLiteral("Registry value set."));
        // The value exists but is not numeric, so the caller's default of 5 must come back, not 0.
        QCOMPARE(getRegDWORD(root, "A", "B", "C", "D", "Name", 5u), 5u);
    }

    void valuesReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("hello world");
        QTest::newRow("line breaks and quotes") << QStringLiteral("a\nb\r\n\"c\" ; d = e");
        // QSettings marks its own encoded values with a leading "@", so plain text of this form
        // has to be escaped to return as text.
        QTest::newRow("looks like a variant") << QStringLiteral("@Variant(abc)");
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße 你好 \U0001F600");
        QTest::newRow("long") << QString(200000, QChar('x'));
    }

    void valuesReadBackUnchanged()
    {
        QFETCH(QString, text);
        {
            // The inner scope destroys root, which writes its pending changes out, before again
            // opens the same file.
            QSettings root(iniPath(), QSettings::IniFormat);
            QCOMPARE(setRegString(root, "Soft", "Vendor", "App", "3.0", "Text", text),
                     QStringLiteral("Registry value set."));
            // The highest 32-bit value, so a range cut short at the signed maximum would show.
            QCOMPARE(setRegDWORD(root, "Soft", "Vendor", "App", "3.0", "Max", 0xffffffffu),
                     QStringLiteral("Registry value set."));
        }
        QSettings again(iniPath(), QSettings::IniFormat);
        QCOMPARE(getRegString(again, "Soft", "Vendor", "App", "3.0", "Text", "default"), text);
        QCOMPARE(getRegDWORD(again, "Soft", "Vendor", "App", "3.0", "Max", 1u), 0xffffffffu);
        // The four keys are nested groups.
        again.beginGroup("Soft/Vendor/App/3.0");
        QVERIFY(again.contains("Text"));
    }

    void unwritableStore()
    {
        // Nothing can ever be created below /proc, whoever runs the test.
        QSettings root("/proc/quorvantis-test/root.ini", QSettings::IniFormat);
        // The two setters report failure differently: this one with an empty string, the DWORD one
        // with a message.
        QCOMPARE(setRegString(root, "A", "B", "C", "D", "Name", "x"), QString());
        QCOMPARE(setRegDWORD(root, "A", "B", "C", "D", "Name", 1u),
                 QStringLiteral("Error opening registry."));
        QCOMPARE(getRegString(root, "A", "B", "C", "D", "Name", "d"), QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
