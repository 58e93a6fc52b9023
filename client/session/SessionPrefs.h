#pragma once

// The user's behavioural preferences as the server stores them: one value per name, numbers
// and texts apart. The session holds one instance; every window reads its values from there.

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

enum class LongPref
{
    IdleTimeout,
    SendIfOffline,
    ChatTimestamp,
    MainWndFontSize,
    AlwaysOnTop,
    PopupMessages,
    CloseOnReply,
    NewMessageLocation,
    ChatOnTop,
    ChatFlash,
    ChatForeground,
    ChatCtrlEnter,
    MessageFontSize,
    MessageWidth,
    ShowInWhoOnline,
    ShowIp,
    AlwaysAcceptChat,
    AskToSaveConf,
    AskBeforeExit,
};
inline constexpr std::size_t kLongPrefCount = std::size_t(LongPref::AskBeforeExit) + 1;

enum class StringPref
{
    MessageFont,
    MainWndFont,
};
inline constexpr std::size_t kStringPrefCount = std::size_t(StringPref::MainWndFont) + 1;

class CSessionPrefs
{
public:
    CSessionPrefs(); // the values a session has before its first sign-on

    // Every value back to what the client assumes from ACCEPT until the server's lists arrive.
    void ResetToAcceptValues();

    qint32 Get(LongPref pref) const { return m_longValues[std::size_t(pref)]; }
    QString Get(StringPref pref) const { return m_stringValues[std::size_t(pref)]; }
    void Set(LongPref pref, qint32 value) { m_longValues[std::size_t(pref)] = value; }
    void Set(StringPref pref, const QString& value) { m_stringValues[std::size_t(pref)] = value; }

    // The exact, case-sensitive name the server uses ("Idle Timeout").
    static QString Name(LongPref pref);
    static QString Name(StringPref pref);
    static std::optional<LongPref> FindLong(const QString& name);
    static std::optional<StringPref> FindString(const QString& name);

private:
    std::array<qint32, kLongPrefCount> m_longValues{};
    std::array<QString, kStringPrefCount> m_stringValues;
};
