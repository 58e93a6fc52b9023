#pragma once

// How core asks for a sound. The widget layer plays wave files without waiting for them to
// end; tests record what was asked.

#include <QString>

class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    // A wave file that exists: a path on disk or a resource path (":/...").
    virtual void PlayFile(const QString& path) = 0;
    // The platform's default sound, for a sound file that cannot be found.
    virtual void Beep() = 0;
};
