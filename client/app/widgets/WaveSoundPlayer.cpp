#include "app/widgets/WaveSoundPlayer.h"

#include "core/ShellLog.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

static void InitShippedSounds()
{
    // The sounds are compiled into a static library; this keeps them linked in.
    Q_INIT_RESOURCE(sounds);
}

CWaveSoundPlayer::CWaveSoundPlayer(QObject* parent) : QObject(parent)
{
    InitShippedSounds();
}

void CWaveSoundPlayer::Beep()
{
    QApplication::beep();
}

QSoundEffect* CWaveSoundPlayer::EffectFor(const QString& path)
{
    const auto found = m_mapEffects.find(path);
    if (found != m_mapEffects.end())
        return found->second;

    auto* effect = new QSoundEffect(this);
    const QUrl source = path.startsWith(QLatin1Char(':'))
                            ? QUrl(QStringLiteral("qrc") + path)
                            : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A file that turns out not to be a playable wave gives the default sound instead.
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect, path] {
        if (effect->status() == QSoundEffect::Error) {
            qCDebug(lcShell) << "sound could not be played:" << path;
            Beep();
        }
    });
    effect->setSource(source);
    m_mapEffects.emplace(path, effect);
    return effect;
}

void CWaveSoundPlayer::PlayFile(const QString& path)
{
    QSoundEffect* effect = EffectFor(path);
    if (effect->status() == QSoundEffect::Error) {
        Beep();
        return;
    }
    // While the file is still loading, QSoundEffect plays it as soon as it is ready.
    effect->play();
}
