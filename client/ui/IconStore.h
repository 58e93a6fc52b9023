#pragma once

// The client's pictures. Each picture has a name here; the file behind it lives in the
// resources (":/icons/...") and, where the freedesktop icon theme names the same thing, the
// theme's picture is preferred. Nothing is loaded before the first request, and every
// picture is loaded once.
//
// The numbers in the comments are the resource numbers other parts of the client's
// description use for the same pictures.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

enum class IconId
{
    None, // no picture (-1)

    Application, // program and dialogs (128 large, 141 small)

    // Notification area
    TrayOffline,
    TrayOnline,
    TrayAway,
    TrayMessage,    // attention: a held message
    TrayInvitation, // attention: a conference invitation
    TrayFileOffer,  // attention: a file offer

    // Presence states
    StatusOnline, // also the "Online" mark of the find results (243)
    StatusAway,
    StatusOffline, // also the offline mark of the find results (215)
    StatusBlocked,

    // Contact rows and group headers
    IndicatorUnread,    // delivered, not yet read by the contact
    IndicatorPending,   // sent, not yet delivered
    IndicatorAttention, // a held message from the contact
    IndicatorTyping,
    GroupExpanded,
    GroupCollapsed,

    // Icon buttons: normal and mouse-over pictures
    Conference, // "Conf" (295, 296, 297) and the contact list's "Conference" button
    ConferenceOver,
    Find, // the contact list's "Find" button
    FindOver,
    Add, // "Add" (236, 237, 238) and the contact list's "Add" button
    AddOver,
    Reply, // 233, 234, 235
    ReplyOver,
    Close, // 227, 229, 228
    CloseOver,
    Block, // 239, 240, 241
    BlockOver,
    Forward, // 292, 293, 294
    ForwardOver,
    Cancel, // 230, 231, 232
    CancelOver,
    AwayPresent, // the main window's Away button while present
    AwayPresentOver,
    AwayAway, // ... and while away
    AwayAwayOver,
    JoinConference, // "Join / Create" (290)

    // Conference format toggles: off, on, mouse over
    BoldOff,       // 277
    BoldOn,        // 280
    BoldOver,      // 281
    ItalicOff,     // 278
    ItalicOn,      // 282
    ItalicOver,    // 283
    UnderlineOff,  // 279
    UnderlineOn,   // 285
    UnderlineOver, // 284

    // Conference people list. Member, Administrator and AdministratorTyping carry a key
    // colour (pure red, pure green, pure green) that is replaced by the member's colour.
    Member,              // 266
    MemberTyping,        // 248
    Administrator,       // 263
    AdministratorTyping, // 264
    MemberInvited,       // 265

    // Message log states
    LogRead,        // 215: a received message seen, a sent message read
    LogUndelivered, // 213
    LogDelivered,   // 212
    LogNew,         // 214

    // Sound event rows
    SoundOn,  // 279 of the sounds page
    SoundOff, // 215 of the sounds page

    // Contact list editor tree
    FolderClosed,
    FolderOpen,
    Person,

    // Context menu items
    MenuSendMessage,
    MenuSendFile,
    MenuSendEmail,
    MenuViewLog,
    MenuViewInfo,
    MenuUpdateNickname,
    MenuBlock,
    MenuUnblock,
    MenuRemoveUser,
    MenuConference,
    MenuSendGroup,
    MenuMessageGroup,
    MenuGroupConference,
    MenuRemoveGroup,

    Count
};

class CIconStore
{
public:
    // The picture; a null icon for IconId::None.
    static QIcon Icon(IconId id);
    static QPixmap Pixmap(IconId id, const QSize& size = QSize(16, 16));
    static QIcon ApplicationIcon() { return Icon(IconId::Application); }

    // The picture with every pixel of exactly the key colour (ignoring its opacity) painted
    // in the new colour, keeping the pixel's opacity.
    static QPixmap Recoloured(IconId id, QColor key, QColor to, const QSize& size = QSize(16, 16));
    static QImage Recoloured(QImage image, QColor key, QColor to);

    // The resource file of the client's own picture; empty for IconId::None.
    static QString ResourcePath(IconId id);
    // The freedesktop theme name preferred over the client's own picture; empty if none.
    static QString ThemeName(IconId id);

    // Whether theme pictures are taken at all (on by default). Off gives the client's own
    // pictures everywhere; changing it empties the cache.
    static void SetUseTheme(bool bUse);

    // Makes the client's own pictures (":/icons/...") available; cheap after the first call.
    static void EnsureResources();
};
