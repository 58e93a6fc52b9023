#pragma once

// The six sound events: each plays the file named by its sound key while its switch key is
// not 0. The name is used unchanged (a relative name is relative to the working folder); a
// bare name that is not there falls back to the sound of that name shipped with the program,
// and anything else that cannot be found gives the default beep.

#include "core/SettingsStore.h"
#include "core/SoundPlayer.h"

#include <span>

enum class SoundEvent
{
    Message,
    Login,
    Logout,
    ConferenceInvite,
    ConferenceMessage,
    FileTransfer,
};

struct SoundEventInfo
{
    SoundEvent event;
    // As the "General" preferences page lists it; show it through
    // QCoreApplication::translate("SoundEvent", name).
    const char* name;
    IntSetting switchKey;
    TextSetting soundKey;
};

// The events in the order the preferences page lists them.
std::span<const SoundEventInfo> SoundEvents();
const SoundEventInfo& SoundEventFor(SoundEvent event);

// Where the shipped sounds live among the program's resources.
inline constexpr const char* kShippedSoundPrefix = ":/sounds/";

// The file to play for a sound name, or an empty text when none can be found.
QString ResolveSoundFile(const QString& name);

void PlayEventSound(ISoundPlayer& player, const IntSetting& switchKey, const TextSetting& soundKey,
                    const CSettingsStore& store = CSettingsStore());
void PlayEventSound(ISoundPlayer& player, SoundEvent event,
                    const CSettingsStore& store = CSettingsStore());
