/*
 * Ties each sound event to its two setting keys and plays the matching file. Playing by event
 * finds the table row and hands its keys to the other overload, which checks the switch, then
 * resolves the stored name to a file or beeps. Settings are read at each call, so a change counts
 * from the next event.
 */
#include "core/EventSound.h"

#include <QFileInfo>

namespace {

using namespace SettingKey;

// SoundEvents() hands the rows out in this order, and the first row also answers for an event that
// has none.
constexpr SoundEventInfo kEvents[] = {
    {SoundEvent::Message, QT_TRANSLATE_NOOP("SoundEvent", "Message"), MakeMessageSound,
     MessageSound},
    {SoundEvent::Login, QT_TRANSLATE_NOOP("SoundEvent", "Login"), MakeLoginSound, LoginSound},
    {SoundEvent::Logout, QT_TRANSLATE_NOOP("SoundEvent", "Logout"), MakeLogoutSound, LogoutSound},
    {SoundEvent::ConferenceInvite, QT_TRANSLATE_NOOP("SoundEvent", "Conference Invite"),
     MakeConfSound, ConfSound},
    {SoundEvent::ConferenceMessage, QT_TRANSLATE_NOOP("SoundEvent", "Conference Message"),
     MakeConfMsgSound, ConfMsgSound},
    {SoundEvent::FileTransfer, QT_TRANSLATE_NOOP("SoundEvent", "File Transfer"), MakeFileSound,
     FileSound},
};

} // namespace

std::span<const SoundEventInfo> SoundEvents()
{
    return kEvents;
}

const SoundEventInfo& SoundEventFor(SoundEvent event)
{
    for (const SoundEventInfo& info : kEvents) {
        if (info.event == event)
            return info;
    }
    return kEvents[0];
}

QString ResolveSoundFile(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QFileInfo file(name);
    if (file.isFile())
        return name;
    // Only a bare name may stand for a shipped sound; a path the user chose that is gone
    // gives the default beep.
    if (file.fileName() == name) {
        // A missing "login.wav" is looked up as ":/sounds/login.wav"; "/home/me/login.wav" is not,
        // because its file name differs from the whole name.
        const QString shipped = QLatin1String(kShippedSoundPrefix) + name;
        if (QFileInfo(shipped).isFile())
            return shipped;
    }
    return {};
}

void PlayEventSound(ISoundPlayer& player, const IntSetting& switchKey, const TextSetting& soundKey,
                    const CSettingsStore& store)
{
    if (store.Get(switchKey) == 0)
        return;
    const QString path = ResolveSoundFile(store.Get(soundKey));
    if (path.isEmpty())
        player.Beep();
    else
        player.PlayFile(path);
}

void PlayEventSound(ISoundPlayer& player, SoundEvent event, const CSettingsStore& store)
{
    const SoundEventInfo& info = SoundEventFor(event);
    PlayEventSound(player, info.switchKey, info.soundKey, store);
}
