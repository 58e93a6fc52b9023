#pragma once

// Plays wave files with QSoundEffect. Nothing is loaded until a sound is first played, so
// start-up never touches the audio system; each file is loaded once and kept.

#include "core/SoundPlayer.h"

#include <QObject>

#include <map>

class QSoundEffect;

class CWaveSoundPlayer : public QObject, public ISoundPlayer
{
    Q_OBJECT

public:
    explicit CWaveSoundPlayer(QObject* parent = nullptr);

    void PlayFile(const QString& path) override;
    void Beep() override;

private:
    QSoundEffect* EffectFor(const QString& path);

    std::map<QString, QSoundEffect*> m_mapEffects; // children of this player
};
