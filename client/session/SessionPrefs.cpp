/*
 * Ties each preference's server name, starting value and stored value together by index alone,
 * with one table row per enum value. The constructor and later resets fill the stored arrays from
 * these tables, and the name lookups read the same rows in both directions.
 */
#include "session/SessionPrefs.h"

namespace {

struct LongDefinition
{
    const char* name;
    qint32 acceptValue;
};

struct StringDefinition
{
    const char* name;
    const char* acceptValue;
};

// In the order of the enums.
constexpr std::array<LongDefinition, kLongPrefCount> kLongTable = {{
    {"Idle Timeout", 5},       {"SendIfOffline", 0},
    {"Chat Timestamp", 1},     {"MainWnd Font Size", 12},
    {"AlwaysOnTop", 0},        {"Popup Messages", 1},
    {"Close On Reply", 1},     {"New Message Location", 1},
    {"Chat OnTop", 0},         {"Chat Flash", 1},
    {"Chat Foreground", 0},    {"Chat Ctrl-Enter", 0},
    {"Message Font Size", 12}, {"Message Width", 400},
    {"Show In Who Online", 1}, {"Show IP", 0},
    {"Always Accept Chat", 0}, {"Ask To Save Conf", 1},
    {"Ask Before Exit", 1},
}};

// A row's position is its key: MessageFont is 0, MainWndFont is 1. A missing row would still
// compile and leave null pointers at the end.
constexpr std::array<StringDefinition, kStringPrefCount> kStringTable = {{
    {"Message Font", "Arial"},
    {"MainWnd Font", "Arial"},
}};

} // namespace

CSessionPrefs::CSessionPrefs()
{
    // Before the first sign-on the values are those of ACCEPT; nothing reads the ones that
    // only ACCEPT introduces until then.
    ResetToAcceptValues();
}

// Overwrites whatever was set before, so values from the server must be stored after this call.
void CSessionPrefs::ResetToAcceptValues()
{
    for (std::size_t i = 0; i < kLongPrefCount; ++i)
        m_longValues[i] = kLongTable[i].acceptValue;
    for (std::size_t i = 0; i < kStringPrefCount; ++i)
        m_stringValues[i] = QString::fromLatin1(kStringTable[i].acceptValue);
}

QString CSessionPrefs::Name(LongPref pref)
{
    return QString::fromLatin1(kLongTable[std::size_t(pref)].name);
}

QString CSessionPrefs::Name(StringPref pref)
{
    return QString::fromLatin1(kStringTable[std::size_t(pref)].name);
}

// The index of the match is the enum value: "Chat Timestamp" matches at i = 2 and gives
// LongPref::ChatTimestamp, while "chat timestamp" gives nullopt.
std::optional<LongPref> CSessionPrefs::FindLong(const QString& name)
{
    for (std::size_t i = 0; i < kLongPrefCount; ++i) {
        if (name == QLatin1String(kLongTable[i].name))
            return LongPref(i);
    }
    return std::nullopt;
}

std::optional<StringPref> CSessionPrefs::FindString(const QString& name)
{
    for (std::size_t i = 0; i < kStringPrefCount; ++i) {
        if (name == QLatin1String(kStringTable[i].name))
            return StringPref(i);
    }
    return std::nullopt;
}
