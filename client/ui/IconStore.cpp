/*
 * Turns an IconId into a picture, and keeps each icon once it has been made. The id is an index
 * into a constant table whose length and order are checked at compile time; the entry gives the
 * built-in file and, for some, a desktop theme name. Icon joins the two, taking the theme's
 * picture first if themes are in use and the built-in one as fallback. The cache and the theme
 * switch are shared by the whole program, and changing the switch empties the cache.
 */
#include "ui/IconStore.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <optional>

namespace {

struct IconEntry
{
    // Lookups go by position and do not read this; it lets the compile-time check prove that the
    // position is right.
    IconId id;
    const char* file;  // under :/icons/, without the extension
    // With nullptr the built-in picture is used whatever the theme setting.
    const char* theme; // freedesktop name, or nullptr
};

// One line per picture, in the order of IconId.
constexpr IconEntry kEntries[] = {
    {IconId::None, nullptr, nullptr},
    {IconId::Application, "quorvantis", nullptr},
    {IconId::TrayOffline, "tray-offline", nullptr},
    {IconId::TrayOnline, "tray-online", nullptr},
    {IconId::TrayAway, "tray-away", nullptr},
    {IconId::TrayMessage, "tray-message", nullptr},
    {IconId::TrayInvitation, "tray-invitation", nullptr},
    {IconId::TrayFileOffer, "tray-file", nullptr},
    {IconId::StatusOnline, "status-online", "user-available"},
    {IconId::StatusAway, "status-away", "user-away"},
    {IconId::StatusOffline, "status-offline", "user-offline"},
    {IconId::StatusBlocked, "status-blocked", nullptr},
    {IconId::IndicatorUnread, "indicator-unread", nullptr},
    {IconId::IndicatorPending, "indicator-pending", nullptr},
    {IconId::IndicatorAttention, "indicator-attention", nullptr},
    {IconId::IndicatorTyping, "indicator-typing", nullptr},
    {IconId::GroupExpanded, "group-expanded", nullptr},
    {IconId::GroupCollapsed, "group-collapsed", nullptr},
    {IconId::Conference, "conference", nullptr},
    {IconId::ConferenceOver, "conference-over", nullptr},
    {IconId::Find, "find", nullptr},
    {IconId::FindOver, "find-over", nullptr},
    {IconId::Add, "add", nullptr},
    {IconId::AddOver, "add-over", nullptr},
    {IconId::Reply, "reply", nullptr},
    {IconId::ReplyOver, "reply-over", nullptr},
    {IconId::Close, "close", nullptr},
    {IconId::CloseOver, "close-over", nullptr},
    {IconId::Block, "block", nullptr},
    {IconId::BlockOver, "block-over", nullptr},
    {IconId::Forward, "forward", nullptr},
    {IconId::ForwardOver, "forward-over", nullptr},
    {IconId::Cancel, "cancel", nullptr},
    {IconId::CancelOver, "cancel-over", nullptr},
    {IconId::AwayPresent, "away-present", nullptr},
    {IconId::AwayPresentOver, "away-present-over", nullptr},
    {IconId::AwayAway, "away-away", nullptr},
    {IconId::AwayAwayOver, "away-away-over", nullptr},
    {IconId::JoinConference, "join-conference", nullptr},
    {IconId::BoldOff, "bold-off", nullptr},
    {IconId::BoldOn, "bold-on", nullptr},
    {IconId::BoldOver, "bold-over", nullptr},
    {IconId::ItalicOff, "italic-off", nullptr},
    {IconId::ItalicOn, "italic-on", nullptr},
    {IconId::ItalicOver, "italic-over", nullptr},
    {IconId::UnderlineOff, "underline-off", nullptr},
    {IconId::UnderlineOn, "underline-on", nullptr},
    {IconId::UnderlineOver, "underline-over", nullptr},
    {IconId::Member, "member", nullptr},
    {IconId::MemberTyping, "member-typing", nullptr},
    {IconId::Administrator, "administrator", nullptr},
    {IconId::AdministratorTyping, "administrator-typing", nullptr},
    {IconId::MemberInvited, "member-invited", nullptr},
    {IconId::LogRead, "log-read", nullptr},
    {IconId::LogUndelivered, "log-undelivered", nullptr},
    {IconId::LogDelivered, "log-delivered", nullptr},
    {IconId::LogNew, "log-new", nullptr},
    {IconId::SoundOn, "sound-on", "audio-volume-high"},
    {IconId::SoundOff, "sound-off", "audio-volume-muted"},
    {IconId::FolderClosed, "folder-closed", "folder"},
    {IconId::FolderOpen, "folder-open", "folder-open"},
    {IconId::Person, "person", nullptr},
    {IconId::MenuSendMessage, "menu-send-message", nullptr},
    {IconId::MenuSendFile, "menu-send-file", "document-send"},
    {IconId::MenuSendEmail, "menu-send-email", "mail-message-new"},
    {IconId::MenuViewLog, "menu-view-log", "document-open-recent"},
    {IconId::MenuViewInfo, "menu-view-info", "dialog-information"},
    {IconId::MenuUpdateNickname, "menu-update-nickname", nullptr},
    {IconId::MenuBlock, "menu-block", nullptr},
    {IconId::MenuUnblock, "menu-unblock", nullptr},
    {IconId::MenuRemoveUser, "menu-remove-user", nullptr},
    {IconId::MenuConference, "menu-conference", nullptr},
    {IconId::MenuSendGroup, "menu-send-group", nullptr},
    {IconId::MenuMessageGroup, "menu-message-group", nullptr},
    {IconId::MenuGroupConference, "menu-group-conference", nullptr},
    {IconId::MenuRemoveGroup, "menu-remove-group", "edit-delete"},
};

constexpr std::size_t kCount = static_cast<std::size_t>(IconId::Count);
static_assert(std::size(kEntries) == kCount, "one entry per picture");

// The length check alone would miss two swapped lines, and each id would then silently show the
// other's picture. With entries 2 and 3 swapped, the loop finds id 3 at position 2 and the build
// stops.
constexpr bool EntriesInOrder()
{
    for (std::size_t i = 0; i < kCount; ++i) {
        if (static_cast<std::size_t>(kEntries[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(EntriesInOrder(), "entries follow the order of IconId");

// An empty slot means the icon has not been asked for yet, which differs from a slot holding a
// null icon. The theme switch sits beside the icons because they depend on it.
struct Cache
{
    std::array<std::optional<QIcon>, kCount> icons;
    bool bUseTheme = true;
};

// A local static is built at the first call, so no icon objects are created during program
// start-up.
Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// An id outside the table falls back to entry 0, which has neither file nor theme name, so callers
// get an empty path or name instead of reading past the end.
const IconEntry& EntryOf(IconId id)
{
    const auto index = static_cast<std::size_t>(id);
    return kEntries[index < kCount ? index : 0];
}

} // namespace

// The pictures are compiled into a static library; registering them by name keeps the linker
// from dropping them. Done at the first request, not at start-up.
static void RegisterPictures()
{
    // The macro declares a function of its own and cannot be used inside a namespace, so this
    // helper stands outside the unnamed one above.
    Q_INIT_RESOURCE(icons);
}

void CIconStore::EnsureResources()
{
    // The comma expression runs the registration and yields true; as the initialiser of a local
    // static it runs once, however often this is called.
    static const bool bRegistered = (RegisterPictures(), true);
    Q_UNUSED(bRegistered);
}

// Registers the pictures before handing out a path, so the caller can open it at once.
// IconId::Find gives ":/icons/find.svg"; IconId::None gives an empty string.
QString CIconStore::ResourcePath(IconId id)
{
    const IconEntry& entry = EntryOf(id);
    if (!entry.file) {
        return {};
    }
    EnsureResources();
    return QStringLiteral(":/icons/") + QLatin1String(entry.file) + QStringLiteral(".svg");
}

QString CIconStore::ThemeName(IconId id)
{
    const IconEntry& entry = EntryOf(id);
    return entry.theme ? QString::fromLatin1(entry.theme) : QString();
}

QIcon CIconStore::Icon(IconId id)
{
    const auto index = static_cast<std::size_t>(id);
    // Must come before the array access below, which has no bounds check of its own.
    if (id == IconId::None || index >= kCount) {
        return {};
    }
    Cache& cache = TheCache();
    std::optional<QIcon>& slot = cache.icons[index];
    if (!slot) {
        // The built-in icon is made even when a theme name exists, because fromTheme returns it if
        // the current theme lacks that name. SoundOn thus shows the theme's "audio-volume-high" or
        // else sound-on.svg.
        QIcon own(ResourcePath(id));
        const QString theme = ThemeName(id);
        slot = (cache.bUseTheme && !theme.isEmpty()) ? QIcon::fromTheme(theme, own) : own;
    }
    return *slot;
}

QPixmap CIconStore::Pixmap(IconId id, const QSize& size)
{
    return Icon(id).pixmap(size);
}

// Replaces pixels that match the key colour exactly and keeps their opacity: with red as key and
// blue as target, 0x80ff0000 becomes 0x800000ff. Edge pixels blended with another colour do not
// match and stay. The image is taken by value, so the caller's stays as it was; a null one has no
// rows and comes back null.
QImage CIconStore::Recoloured(QImage image, QColor key, QColor to)
{
    // This format has 32 bits per pixel, as the cast below needs, and colours not multiplied by
    // alpha, so half-transparent pixels can still equal the key.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = key.rgb() & RGB_MASK;
    const QRgb toRgb = to.rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0 && (line[x] & RGB_MASK) == keyRgb) {
                line[x] = (line[x] & ~RGB_MASK) | toRgb;
            }
        }
    }
    return image;
}

// The result is not cached: each call renders the icon and goes through its pixels again.
QPixmap CIconStore::Recoloured(IconId id, QColor key, QColor to, const QSize& size)
{
    return QPixmap::fromImage(Recoloured(Pixmap(id, size).toImage(), key, to));
}

void CIconStore::SetUseTheme(bool bUse)
{
    Cache& cache = TheCache();
    // Setting the same value again keeps the cache. On a real change the stored icons were chosen
    // under the old setting and are dropped; copies already handed out do not change, so their
    // holders must ask again.
    if (cache.bUseTheme != bUse) {
        cache.bUseTheme = bUse;
        cache.icons.fill(std::nullopt);
    }
}
