// The settings store against a private config home: defaults, round trips, the "Users" list
// and the background-colour rule.

#include "core/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks reading and writing of the settings file, both through the store and directly on disk.
// The tests share one INI file below a temporary config home, which initTestCase() sets up before
// any store exists and init() deletes before each test and data row. Many tests write raw text
// with WriteIni() and read it back through CSettingsStore; others write through the store and
// inspect the bytes. This way a store that only remembers its own values would be noticed.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // Replaces the whole file, so a test states the complete content it needs, section header
    // included. Keys written earlier through a store are lost.
    static void WriteIni(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Before any QSettings use: the default store must land in this folder.
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
    }

    void init() { QFile::remove(CSettingsStore().FileName()); }

    void defaultStoreLivesUnderConfigHome()
    {
        QCOMPARE(CSettingsStore().FileName(), m_home.filePath("Quorvantis/Quorvantis.ini"));
    }

    void freshStoreYieldsTableDefaults()
    {
        const CSettingsStore store;
        // Walks the key tables themselves, so a key added to a table is covered without a change
        // here.
        for (const IntSetting& key : SettingKey::kIntKeys)
            QCOMPARE(store.Get(key), key.def);
        for (const TextSetting& key : SettingKey::kTextKeys)
            QCOMPARE(store.Get(key), QString::fromUtf8(key.def));
        // A few values other parts depend on.
        QCOMPARE(store.Get(SettingKey::UsePublic), 1);
        QCOMPARE(store.Get(SettingKey::SavePassword), 1);
        QCOMPARE(store.Get(SettingKey::FirstTime), 1);
        QCOMPARE(store.Get(SettingKey::ProxyTimeout), 120);
        QCOMPARE(store.Get(SettingKey::Width), 130);
        QCOMPARE(store.Get(SettingKey::Height), 450);
        QCOMPARE(store.Get(SettingKey::DefaultServerPort), -1);
        QCOMPARE(store.Get(SettingKey::LogoutSound), QStringLiteral("logoff.wav"));
        // Reading does not create the file.
        QVERIFY(!QFile::exists(store.FileName()));
    }

    void keysAreUniqueInTheirSection()
    {
        QSet<QString> seen;
        // The section is part of the compared name, as in "Settings/Width", so two sections may
        // use the same key. Both tables feed one set, so an integer key and a text key with the
        // same full name also clash.
        const auto add = [&](SettingsSection s, const char* key) {
            const QString full = CSettingsStore::SectionName(s) + '/' + key;
            QVERIFY2(!seen.contains(full), qPrintable(full));
            seen.insert(full);
        };
        for (const IntSetting& key : SettingKey::kIntKeys)
            add(key.section, key.key);
        for (const TextSetting& key : SettingKey::kTextKeys)
            add(key.section, key.key);
    }

    void writesReachTheFileInTheirSections()
    {
        const CSettingsStore store;
        store.Set(SettingKey::AutoLogon, 1);
        store.Set(SettingKey::AutoEmail, QStringLiteral("ann@example.org"));
        // A comma separates list items in the INI format of QSettings, so this path checks that
        // such a value comes back as one text.
        store.Set(SettingKey::FileTransferDir, QStringLiteral("/home/ann/a, b"));
        store.WriteInt(SettingsSection::Preferences, QStringLiteral("BackgroundRed"), 12);

        // Another store object (another thread, or the next start) sees them at once.
        const CSettingsStore other;
        QCOMPARE(other.Get(SettingKey::AutoLogon), 1);
        QCOMPARE(other.Get(SettingKey::AutoEmail), QStringLiteral("ann@example.org"));
        QCOMPARE(other.Get(SettingKey::FileTransferDir), QStringLiteral("/home/ann/a, b"));

        // The raw file is read while both stores still exist, so the values must not wait for a
        // destructor to be written.
        QFile file(store.FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("[Settings]"));
        QVERIFY(text.contains("AutoLogon=1"));
        QVERIFY(text.contains("[Preferences]"));
        QVERIFY(text.contains("BackgroundRed=12"));
    }

    void writerPutsSeveralValuesOnDiskTogether()
    {
        const CSettingsStore store;
        {
            // The inner block destroys the writer before the file is opened, so the check holds
            // whether values are written one by one or together at the end.
            CSettingsWriter writer(store);
            writer.Set(SettingKey::LastX, 10);
            writer.Set(SettingKey::LastY, 20);
            writer.Set(SettingKey::ConferenceSaveDialog, QStringLiteral("/tmp/x"));
        }
        QFile file(store.FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("LastX=10"));
        QVERIFY(text.contains("LastY=20"));
        QVERIFY(text.contains("ConferenceSaveDialog=/tmp/x"));
    }

    void changesMadeOutsideAreSeenOnTheNextRead()
    {
        const CSettingsStore store;
        // This first read finds no file and gives the default. A store that cached it would still
        // answer 80 after the file has changed.
        QCOMPARE(store.Get(SettingKey::Port), 80);
        WriteIni(store.FileName(), "[Settings]\nPort=8080\n");
        QCOMPARE(store.Get(SettingKey::Port), 8080);
    }

    void unreadableValuesYieldTheDefault_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("expected");
        QTest::newRow("text in an integer") << QByteArray("Width=wide\n") << 130;
        QTest::newRow("empty") << QByteArray("Width=\n") << 130;
        // 99999999999 is above 2147483647, the largest 32-bit integer, and must yield the default
        // rather than a cut-off number.
        QTest::newRow("too large for 32 bits") << QByteArray("Width=99999999999\n") << 130;
        // Only unreadable text falls back to 130; a number that makes no sense as a width is still
        // returned as it is.
        QTest::newRow("negative is a value") << QByteArray("Width=-5\n") << -5;
    }

    void unreadableValuesYieldTheDefault()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, expected);
        const CSettingsStore store;
        WriteIni(store.FileName(), "[Settings]\n" + ini);
        QCOMPARE(store.Get(SettingKey::Width), expected);
    }

    void usersCountThreeYieldsThreeAddresses()
    {
        const CSettingsStore store;
        // User4 lies beyond Count=3 and must be ignored although the key exists.
        WriteIni(store.FileName(), "[Users]\nCount=3\nUser1=a@x.org\nUser2=b@x.org\n"
                                   "User3=c@x.org\nUser4=stale@x.org\n");
        QCOMPARE(store.RecentUsers(), (QStringList{"a@x.org", "b@x.org", "c@x.org"}));
    }

    void damagedUsersCountIsBounded_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expected");
        // Count is not believed on its own: two thousand million is claimed, one address is there,
        // and one is returned.
        QTest::newRow("count beyond the keys")
            << QByteArray("Count=2000000000\nUser1=a@x.org\n") << QStringList{"a@x.org"};
        QTest::newRow("negative count") << QByteArray("Count=-3\nUser1=a@x.org\n") << QStringList{};
        // The missing User2 is skipped without an empty entry and without ending the list, so
        // User3 still follows User1.
        QTest::newRow("a hole in the list")
            << QByteArray("Count=3\nUser1=a@x.org\nUser3=c@x.org\nX=1\n")
            << QStringList{"a@x.org", "c@x.org"};
    }

    void damagedUsersCountIsBounded()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        const CSettingsStore store;
        WriteIni(store.FileName(), "[Users]\n" + ini);
        QCOMPARE(store.RecentUsers(), expected);
    }

    void addRecentUserMovesToTheHead()
    {
        const CSettingsStore store;
        store.WriteRecentUsers({"a@x.org", "b@x.org", "c@x.org"});
        // The address is already third in the list. It moves to the front instead of being added
        // twice, so a, b, c becomes c, a, b.
        store.AddRecentUser(QStringLiteral("c@x.org"));
        QCOMPARE(store.RecentUsers(), (QStringList{"c@x.org", "a@x.org", "b@x.org"}));
        store.AddRecentUser(QStringLiteral("new@x.org"));
        // Read through the raw keys to pin the layout on disk: numbering starts at 1, the newest
        // address is User1, and Count is 4 after three old addresses and one new.
        QCOMPARE(store.GetInt(SettingsSection::Users, "Count", 0), 4);
        QCOMPARE(store.GetText(SettingsSection::Users, "User1", ""), QStringLiteral("new@x.org"));

        // A shorter list leaves no stale keys behind.
        store.WriteRecentUsers({"only@x.org"});
        // The fall-back "none" tells a removed key from one that is still there with an empty
        // value.
        QCOMPARE(store.GetText(SettingsSection::Users, "User2", "none"), QStringLiteral("none"));
    }

    void backgroundColourNeedsAllThreeParts_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("used");
        QTest::newRow("all three") << QByteArray("BackgroundRed=10\nBackgroundGreen=20\n"
                                                 "BackgroundBlue=30\n")
                                   << true;
        QTest::newRow("blue absent")
            << QByteArray("BackgroundRed=10\nBackgroundGreen=20\n") << false;
        // A part of -1 counts as absent, so the other two are not used either.
        QTest::newRow("blue -1") << QByteArray("BackgroundRed=10\nBackgroundGreen=20\n"
                                               "BackgroundBlue=-1\n")
                                 << false;
        // 300 is above 255, the largest value of a colour part. The whole colour is dropped, not
        // cut down to the range.
        QTest::newRow("out of range") << QByteArray("BackgroundRed=300\nBackgroundGreen=20\n"
                                                    "BackgroundBlue=30\n")
                                      << false;
        QTest::newRow("none") << QByteArray() << false;
    }

    void backgroundColourNeedsAllThreeParts()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, used);
        const CSettingsStore store;
        WriteIni(store.FileName(), "[Preferences]\n" + ini);
        const auto colour = store.BackgroundColour();
        // Compared first because a mismatch leaves the test here, so the optional is not
        // dereferenced below while empty.
        QCOMPARE(colour.has_value(), used);
        if (used)
            QCOMPARE(*colour, (BackgroundRgb{10, 20, 30}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_SettingsStore.moc"
