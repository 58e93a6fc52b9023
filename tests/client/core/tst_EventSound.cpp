// Sound events: switch keys, sound keys used unchanged, shipped fall-back and the beep.

#include "core/EventSound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks which sound an event plays, given its settings and the files that exist. PlayEventSound
// reads the store and calls the recording player, which puts file paths and beeps into one list in
// call order. The settings file and the working folder on disk are shared by all tests.
// initTestCase() therefore points both at temporary folders first, and init() empties them before
// each test and each data row.
struct RecordingPlayer : ISoundPlayer
{
    QStringList played; // file paths, or "<beep>"
    void PlayFile(const QString& path) override { played.append(path); }
    void Beep() override { played.append(QStringLiteral("<beep>")); }
};

// Only the existence of the file matters, since the recording player never opens it. A failed
// QVERIFY here returns from this helper alone; the calling test is marked as failed but runs on.
void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
}

} // namespace

class TestEventSound : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_work;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_work.isValid());
        // Must be set before the first CSettingsStore is built, which init() does right after this
        // method to learn the file name.
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
        // Sound names without a folder, such as "login.wav", are looked up from the current
        // folder, so the tests must own it.
        QVERIFY(QDir::setCurrent(m_work.path()));
    }

    void init()
    {
        // The temporary store serves only to give the path. With the file gone, every key is
        // absent again and reads yield their defaults.
        QFile::remove(CSettingsStore().FileName());
        for (const QString& name : QDir(m_work.path()).entryList(QDir::Files))
            QFile::remove(m_work.filePath(name));
    }

    void loginSoundRule_data()
    {
        QTest::addColumn<int>("makeSound");    // -1: key absent
        QTest::addColumn<QString>("soundKey"); // "" : key absent
        QTest::addColumn<QString>("fileInWorkFolder");
        QTest::addColumn<QString>("expected"); // "" : nothing played

        QTest::newRow("defaults, file in working folder") << -1 << ""
                                                          << "login.wav"
                                                          << "login.wav";
        QTest::newRow("defaults, shipped sound") << -1 << ""
                                                 << ""
                                                 << ":/sounds/login.wav";
        QTest::newRow("switched off") << 0 << ""
                                      << "login.wav"
                                      << "";
        QTest::newRow("any non-zero switch plays") << 7 << ""
                                                   << "login.wav"
                                                   << "login.wav";
        // The stored text must reach the player letter for letter, without being shortened to
        // "ding.wav".
        QTest::newRow("custom relative name unchanged") << 1 << "sub/../ding.wav"
                                                        << "ding.wav"
                                                        << "sub/../ding.wav";
        QTest::newRow("custom bare name missing") << 1 << "ding.wav"
                                                  << ""
                                                  << "<beep>";
        // The last part of the path equals a shipped name, yet the result is the beep: a custom
        // path is not swapped for the shipped sound of the same name.
        QTest::newRow("custom path to a shipped name that is gone") << 1 << "/nowhere/login.wav"
                                                                    << ""
                                                                    << "<beep>";
        // The marker "<empty>" stands for a key that is present with an empty value, because "" in
        // this column already means that the key is absent.
        QTest::newRow("empty name") << 1 << "<empty>"
                                    << ""
                                    << "<beep>";
    }

    void loginSoundRule()
    {
        QFETCH(int, makeSound);
        QFETCH(QString, soundKey);
        QFETCH(QString, fileInWorkFolder);
        QFETCH(QString, expected);

        const CSettingsStore store;
        // With -1 nothing is written, so the row runs on the default of the switch.
        if (makeSound >= 0)
            store.Set(SettingKey::MakeLoginSound, makeSound);
        if (soundKey == QLatin1String("<empty>"))
            store.Set(SettingKey::LoginSound, QString());
        else if (!soundKey.isEmpty())
            store.Set(SettingKey::LoginSound, soundKey);
        if (!fileInWorkFolder.isEmpty())
            Touch(m_work.filePath(fileInWorkFolder));
        // "sub/../ding.wav" can only be opened on Linux when "sub" exists. mkpath() also succeeds
        // if the folder is already there, and init() removes files but not folders.
        QDir().mkpath(QStringLiteral("sub"));

        RecordingPlayer player;
        PlayEventSound(player, SoundEvent::Login, store);
        // An empty expectation must become an empty list; a list holding one empty string would
        // not match a silent player.
        QCOMPARE(player.played, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void switchingOffKeepsTheSoundName()
    {
        const CSettingsStore store;
        store.Set(SettingKey::LoginSound, QStringLiteral("/home/ann/hello.wav"));
        store.Set(SettingKey::MakeLoginSound, 0);
        RecordingPlayer player;
        // This overload takes the two keys directly instead of looking them up by event.
        PlayEventSound(player, SettingKey::MakeLoginSound, SettingKey::LoginSound, store);
        QVERIFY(player.played.isEmpty());
        QCOMPARE(store.Get(SettingKey::LoginSound), QStringLiteral("/home/ann/hello.wav"));
    }

    void eachEventUsesItsOwnKeys()
    {
        const CSettingsStore store;
        QCOMPARE(SoundEvents().size(), 6u);
        // All files and names are set up before anything plays, so an event that read the sound
        // key of another one would play a different existing file and fail the comparison.
        for (const SoundEventInfo& info : SoundEvents()) {
            const QString name = QString::fromUtf8(info.soundKey.key) + QStringLiteral(".wav");
            Touch(m_work.filePath(name));
            store.Set(info.soundKey, name);
        }
        for (const SoundEventInfo& info : SoundEvents()) {
            RecordingPlayer player;
            PlayEventSound(player, info.event, store);
            QCOMPARE(player.played,
                     QStringList{QString::fromUtf8(info.soundKey.key) + QStringLiteral(".wav")});

            // Its own switch silences it and no other.
            store.Set(info.switchKey, 0);
            PlayEventSound(player, info.event, store);
            // The player still holds the one entry from the first call, so the silenced call added
            // neither a file nor a beep.
            QCOMPARE(player.played.size(), 1);
            store.Set(info.switchKey, 1);
        }
    }

    void everyDefaultSoundIsShipped()
    {
        // init() has emptied the working folder, so a default name cannot be found there and has
        // to resolve to the shipped resource, as "login.wav" does to ":/sounds/login.wav".
        for (const SoundEventInfo& info : SoundEvents())
            QCOMPARE(ResolveSoundFile(QString::fromUtf8(info.soundKey.def)),
                     QLatin1String(kShippedSoundPrefix) + QString::fromUtf8(info.soundKey.def));
    }
};

QTEST_GUILESS_MAIN(TestEventSound)
#include "tst_EventSound.moc"
