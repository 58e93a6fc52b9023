// The wave player: the shipped sounds are linked into the program and decode as waves; a
// file that is not a wave gives the default beep instead of silence.

#include "app/widgets/WaveSoundPlayer.h"

#include <QApplication>
#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

class TestWaveSoundPlayer : public QObject
{
    Q_OBJECT

private slots:
    void shippedSoundsDecode_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"message.wav", "login.wav", "logoff.wav", "conf.wav", "confmsg.wav", "file.wav"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shippedSoundsDecode()
    {
        QFETCH(QString, name);
        CWaveSoundPlayer player; // registers the compiled-in sounds
        QVERIFY(QFile::exists(QStringLiteral(":/sounds/") + name));
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc:/sounds/") + name));
        QTRY_VERIFY_WITH_TIMEOUT(effect.status() == QSoundEffect::Ready ||
                                     effect.status() == QSoundEffect::Error,
                                 10000);
        QCOMPARE(effect.status(), QSoundEffect::Ready);
    }

    void aFileThatIsNoWaveBeeps()
    {
        struct CountingPlayer : CWaveSoundPlayer
        {
            int beeps = 0;
            void Beep() override { ++beeps; }
        } player;
        QTemporaryDir dir;
        QFile bad(dir.filePath(QStringLiteral("bad.wav")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("this is not a wave file at all");
        bad.close();

        player.PlayFile(bad.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(player.beeps, 1, 10000);
        player.PlayFile(bad.fileName()); // known bad: at once
        QCOMPARE(player.beeps, 2);
    }

    void nothingLoadsBeforeTheFirstPlay()
    {
        CWaveSoundPlayer player;
        QVERIFY(player.findChildren<QSoundEffect*>().isEmpty());
        player.PlayFile(QStringLiteral(":/sounds/confmsg.wav"));
        player.PlayFile(QStringLiteral(":/sounds/confmsg.wav"));
        QCOMPARE(player.findChildren<QSoundEffect*>().size(), 1);
    }
};

// Qt Multimedia's audio back end, with no audio device on a loaded machine, sometimes never
// finishes tearing down at exit, after every test has passed; the verdict is known by then, so
// the process ends at once with it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWaveSoundPlayer test;
    const int result = QTest::qExec(&test, argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
#include "tst_WaveSoundPlayer.moc"
