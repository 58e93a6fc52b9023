/*
 * Reads and writes the client's settings in an ini file. The store keeps only the file's path and
 * opens a QSettings on it for each call, while a CSettingsWriter holds one open for its lifetime,
 * so several values can share it. Typed keys bring their section and default along; both classes
 * build the stored key through FullKey(), so what one writes the other finds. The recent users are
 * a numbered list in a section of their own, rewritten as a whole on every change.
 */
#include "core/SettingsStore.h"

#include <QSettings>
#include <QVariant>

namespace {

// The part before the slash becomes the ini section: Users and "Count" give "Users/Count".
QString FullKey(SettingsSection section, const QString& key)
{
    return CSettingsStore::SectionName(section) + QLatin1Char('/') + key;
}

QString UserKey(int n)
{
    return QLatin1String(SettingKey::kUserPrefix) + QString::number(n);
}

} // namespace

// The temporary QSettings serves only to learn where the platform keeps this user's ini file;
// later calls open that path directly.
CSettingsStore::CSettingsStore()
    : m_strPath(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvantis"),
                          QStringLiteral("Quorvantis"))
                    .fileName())
{
}

CSettingsStore::CSettingsStore(const QString& iniPath) : m_strPath(iniPath) {}

QString CSettingsStore::SectionName(SettingsSection section)
{
    switch (section) {
    case SettingsSection::Settings:
        return QStringLiteral("Settings");
    case SettingsSection::Users:
        return QStringLiteral("Users");
    case SettingsSection::Preferences:
        return QStringLiteral("Preferences");
    }
    return {};
}

QString CSettingsStore::Get(const TextSetting& key) const
{
    return GetText(key.section, key.key, QString::fromUtf8(key.def));
}

int CSettingsStore::GetInt(SettingsSection section, const QString& key, int def) const
{
    const QSettings settings(m_strPath, QSettings::IniFormat);
    const QVariant value = settings.value(FullKey(section, key));
    if (!value.isValid())
        return def;
    bool ok = false;
    // Parsed from text so that bad input can be told from a number: " 80 " gives 80, while "80x",
    // an empty value or one too large for an int gives def.
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

QString CSettingsStore::GetText(SettingsSection section, const QString& key,
                                const QString& def) const
{
    const QSettings settings(m_strPath, QSettings::IniFormat);
    const QVariant value = settings.value(FullKey(section, key));
    if (!value.isValid())
        return def;
    // An unquoted value with commas in a hand-edited file comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.canConvert<QString>() ? value.toString() : def;
}

void CSettingsStore::WriteInt(SettingsSection section, const QString& key, int value) const
{
    // The temporary writer is destroyed at the end of the statement, which saves the value. For
    // several values in a row, one CSettingsWriter avoids opening the file each time.
    CSettingsWriter(*this).WriteInt(section, key, value);
}

void CSettingsStore::WriteText(SettingsSection section, const QString& key,
                               const QString& value) const
{
    CSettingsWriter(*this).WriteText(section, key, value);
}

void CSettingsStore::Remove(SettingsSection section, const QString& key) const
{
    QSettings settings(m_strPath, QSettings::IniFormat);
    settings.remove(FullKey(section, key));
}

QStringList CSettingsStore::RecentUsers() const
{
    QSettings settings(m_strPath, QSettings::IniFormat);
    settings.beginGroup(SectionName(SettingsSection::Users));
    bool ok = false;
    int count = settings.value(QLatin1String(SettingKey::UserCount.key)).toString().toInt(&ok);
    if (!ok)
        count = SettingKey::UserCount.def;
    // A damaged count cannot make us walk more keys than the section holds.
    count = std::min<qsizetype>(count, settings.childKeys().size());
    QStringList users;
    // A count of 0 or less gives an empty list. Gaps are skipped: with Count 3 but only User1 and
    // User3 stored, the section holds three keys, so count stays 3 and two addresses come back.
    for (int n = 1; n <= count; ++n) {
        const QString email = settings.value(UserKey(n)).toString();
        if (!email.isEmpty())
            users.append(email);
    }
    return users;
}

void CSettingsStore::WriteRecentUsers(const QStringList& users) const
{
    QSettings settings(m_strPath, QSettings::IniFormat);
    // The group must be open before the removal below: an empty key removes everything in the
    // current group, and without a group that is every section of the file.
    settings.beginGroup(SectionName(SettingsSection::Users));
    // Drop entries of an older, longer list so the section says only what it means.
    settings.remove(QString());
    for (int n = 1; n <= users.size(); ++n)
        settings.setValue(UserKey(n), users.at(n - 1));
    settings.setValue(QLatin1String(SettingKey::UserCount.key), int(users.size()));
}

void CSettingsStore::AddRecentUser(const QString& email) const
{
    QStringList users = RecentUsers();
    // Addresses are compared without regard to case, so one address takes one place: with A, B, C
    // stored, adding b gives b, A, C. The newest spelling is the one kept.
    users.removeIf([&](const QString& u) { return u.compare(email, Qt::CaseInsensitive) == 0; });
    users.prepend(email);
    WriteRecentUsers(users);
}

std::optional<BackgroundRgb> CSettingsStore::BackgroundColour() const
{
    const auto part = [this](const IntSetting& key) { return Get(key); };
    const BackgroundRgb rgb{part(SettingKey::BackgroundRed), part(SettingKey::BackgroundGreen),
                            part(SettingKey::BackgroundBlue)};
    const auto valid = [](int v) { return v >= 0 && v <= 255; };
    // All three parts must be in range. An absent part reads as its default of -1 and fails, so
    // red and green alone give no colour, while 0, 0, 0 is a valid black.
    if (valid(rgb.red) && valid(rgb.green) && valid(rgb.blue))
        return rgb;
    return std::nullopt;
}

// Opens the store's file by path and keeps nothing else of the store, which therefore need not
// outlive the writer.
CSettingsWriter::CSettingsWriter(const CSettingsStore& store)
    : m_pSettings(std::make_unique<QSettings>(store.FileName(), QSettings::IniFormat))
{
}

// QSettings writes the file when it is destroyed.
CSettingsWriter::~CSettingsWriter() = default;

void CSettingsWriter::Set(const IntSetting& key, int value)
{
    WriteInt(key.section, QLatin1String(key.key), value);
}

void CSettingsWriter::Set(const TextSetting& key, const QString& value)
{
    WriteText(key.section, QLatin1String(key.key), value);
}

void CSettingsWriter::WriteInt(SettingsSection section, const QString& key, int value)
{
    // Replaces an earlier value under the same key; GetInt() reads it back through its text form.
    m_pSettings->setValue(FullKey(section, key), value);
}

void CSettingsWriter::WriteText(SettingsSection section, const QString& key, const QString& value)
{
    m_pSettings->setValue(FullKey(section, key), value);
}
