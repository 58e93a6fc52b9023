#pragma once

// The per-user settings store: an INI file with the sections "Settings", "Users" and
// "Preferences" (organisation and application "Quorvantis", under $XDG_CONFIG_HOME).
//
// Nothing is cached: every read opens the file's current state and every write reaches the
// disk before it returns. Each call uses its own QSettings, so the store may be used from
// the user-interface thread and the socket thread at once. A missing or unreadable value
// yields the reader's default.

#include "core/SettingsKeys.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

struct BackgroundRgb
{
    int red;
    int green;
    int blue;
    bool operator==(const BackgroundRgb&) const = default;
};

class CSettingsStore
{
public:
    // The user's own store.
    CSettingsStore();
    // A store in the given INI file (tools and tests).
    explicit CSettingsStore(const QString& iniPath);

    QString FileName() const { return m_strPath; }

    // Typed access through the key table.
    int Get(const IntSetting& key) const { return GetInt(key.section, key.key, key.def); }
    QString Get(const TextSetting& key) const;
    void Set(const IntSetting& key, int value) const { WriteInt(key.section, key.key, value); }
    void Set(const TextSetting& key, const QString& value) const
    {
        WriteText(key.section, key.key, value);
    }
    void Remove(SettingsSection section, const QString& key) const;

    // Plain access with the reader's own default.
    int GetInt(SettingsSection section, const QString& key, int def) const;
    QString GetText(SettingsSection section, const QString& key, const QString& def) const;
    void WriteInt(SettingsSection section, const QString& key, int value) const;
    void WriteText(SettingsSection section, const QString& key, const QString& value) const;

    // Section "Users": addresses that signed on here, most recent first.
    QStringList RecentUsers() const;
    void WriteRecentUsers(const QStringList& users) const;
    // Moves (or adds) an address to the head of the list and writes the list back.
    void AddRecentUser(const QString& email) const;

    // Section "Preferences": the window background, only when all three parts are set.
    std::optional<BackgroundRgb> BackgroundColour() const;

    static QString SectionName(SettingsSection section);

private:
    QString m_strPath;
};

// Several writes that reach the disk together when the writer goes out of scope. Each single
// write of the store is made durable on its own, which costs milliseconds; a window saving
// its geometry or a preferences page saving its fields uses one writer instead.
class CSettingsWriter
{
public:
    explicit CSettingsWriter(const CSettingsStore& store);
    ~CSettingsWriter();
    CSettingsWriter(const CSettingsWriter&) = delete;
    CSettingsWriter& operator=(const CSettingsWriter&) = delete;

    void Set(const IntSetting& key, int value);
    void Set(const TextSetting& key, const QString& value);
    void WriteInt(SettingsSection section, const QString& key, int value);
    void WriteText(SettingsSection section, const QString& key, const QString& value);

private:
    std::unique_ptr<QSettings> m_pSettings;
};
