/*
 * Stands in for both sides of a conference, so a test can drive one without a server or a window.
 * Calls the conference makes on its view become lines of text in the view's list; sent packets and
 * stored preferences become lines in the host's list, in the order they happened. A test acts,
 * calls Take() on either side and compares the lines, and since Take() also empties the list, the
 * next check sees only what came after. Other host calls are counted or collected in public fields
 * that Take() leaves alone.
 */
#pragma once

// Recording stand-ins around a conference: the host (what it sends, the preferences it
// stores, the sounds and the registry calls) and the window (what it shows).

#include "MessagingFixtures.h"

#include "conference/Conference.h"
#include "core/SettingsStore.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace ConferenceFixtures {

inline const QString kAnn = QStringLiteral("ann@example.com");
inline const QString kBob = QStringLiteral("bob@example.com");
inline const QString kCarol = QStringLiteral("carol@example.com");

// "r,g,b", "text" or "grey".
inline QString ColourText(ChatColour c)
{
    // The role decides: r, g and b are read only for Rgb, so any values left in them do not show
    // for the other two.
    switch (c.m_role) {
    case ChatColour::Role::WindowText:
        return QStringLiteral("text");
    case ChatColour::Role::GrayText:
        return QStringLiteral("grey");
    case ChatColour::Role::Rgb:
        break;
    }
    return QStringLiteral("%1,%2,%3").arg(c.r).arg(c.g).arg(c.b);
}

// Every call as one line of text, in order.
class RecordingView : public IConferenceView
{
public:
    void ShowMessageLine(const QString& nickname, const QTime& arrival, ChatColour colour,
                         const QString& markup) override
    {
        // The strings go into one arg() call, which replaces all places in a single pass, so a
        // "%1" inside a nickname or the markup is kept as it is.
        m_listShown << QStringLiteral("line %1 %2 %3: %4")
                           .arg(nickname, arrival.toString(QStringLiteral("HH:mm:ss")),
                                ColourText(colour), markup);
    }
    void ShowSystemLine(const QString& text, ChatColour colour) override
    {
        m_listShown << QStringLiteral("system %1: %2").arg(ColourText(colour), text);
    }
    void ApplyToggle(ConferenceToggle toggle, bool bOn) override
    {
        // The toggle shows as its enum number: the toggle with value 2 switched on gives "toggle 2
        // 1".
        m_listShown << QStringLiteral("toggle %1 %2").arg(int(toggle)).arg(bOn ? 1 : 0);
    }
    void FlashUnlessActive() override { m_listShown << QStringLiteral("flash"); }
    void BringToForeground() override { m_listShown << QStringLiteral("foreground"); }
    void EndConference() override { m_listShown << QStringLiteral("ended"); }

    QStringList Take() { return std::exchange(m_listShown, {}); }
    QStringList m_listShown;
};

class RecordingHost : public IConferenceHost
{
public:
    RecordingHost() : m_settings(m_dir.filePath(QStringLiteral("Quorvantis.ini"))) {}

    void PostPacket(const Packet& packet) override
    {
        m_listSent << MessagingFixtures::Describe(packet);
    }
    QString OwnEmail() const override { return m_strOwnEmail; }
    QString OwnNickname() const override { return QStringLiteral("Ann"); }
    // A preference that was never stored reads as 0.
    qint32 GetPref(LongPref pref) const override { return m_prefs.value(int(pref), 0); }
    void StorePref(LongPref pref, qint32 value) override
    {
        // Updates the map as well as the record, so a later GetPref() returns the stored value.
        m_prefs[int(pref)] = value;
        m_listSent << QStringLiteral("store %1 %2").arg(CSessionPrefs::Name(pref)).arg(value);
    }
    const CSettingsStore& Settings() const override { return m_settings; }
    // A fixed time, so an arrival time taken from here is predictable: 15:04:05.
    QTime Now() const override { return QTime(15, 4, 5); }
    void PlayMessageSound() override { ++m_nSounds; }
    void ConferenceEnded(CConference&) override { ++m_nEnded; }
    // Keeps the name and not the object, so the entry stays usable after the conference is gone.
    void ConferenceDestroyed(CConference& c) override { m_listDestroyed << c.Name(); }
    void StartPrivateConference(const ConferencePersons& invitees) override
    {
        m_listPrivate << invitees;
    }
    void OpenCenter() override { ++m_nCenter; }

    QStringList Take() { return std::exchange(m_listSent, {}); }

    // Must stay declared before m_settings: members are initialised in this order, and the
    // constructor builds the settings path from this directory.
    QTemporaryDir m_dir;
    CSettingsStore m_settings;
    QString m_strOwnEmail = kAnn;
    QHash<int, qint32> m_prefs;
    QStringList m_listSent;
    int m_nSounds = 0;
    int m_nEnded = 0;
    int m_nCenter = 0;
    QStringList m_listDestroyed;
    QList<ConferencePersons> m_listPrivate;
};

} // namespace ConferenceFixtures
