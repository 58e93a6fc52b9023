#pragma once

// The main window's rules that need no screen: where its controls go, where it opens, when
// closing asks first, and the small checks of the sign-on dialogs.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace MainWindowRules {

// While the user drags an edge the window keeps at least this size.
inline constexpr int kMinWidth = 130;
inline constexpr int kMinHeight = 250;

inline constexpr int kBannerWidth = 120;
inline constexpr int kBannerHeight = 60;
inline constexpr int kStatusBoxTop = 62;
inline constexpr int kStatusLineHeight = 16;
inline constexpr int kStatusLineFromBottom = 18;
inline constexpr int kAwayButtonSize = 16; // at the right end of the status line's row

struct ControlPlacement
{
    QRect banner;
    QRect statusLabel;
    QRect statusBox;
    QRect awayButton;
    QRect pane;
    QRect statusLine;
};

// The controls for a client area of width w and height h, given the label's own width and
// the status box's height.
ControlPlacement PlaceControls(int w, int h, int labelWidth, int boxHeight);

// Where the window opens: values left of or above the usable screen area become its left or
// top edge, and so does a position that would put the window (nearly) off that area.
QPoint ClampPosition(int lastX, int lastY, const QRect& usableScreen);

// The top-left corner of the notification-area menu opened at the pointer: right-aligned to
// it, its top edge as many item heights above the pointer as the menu has items, minus one.
QPoint TrayMenuPosition(const QPoint& pointer, int menuWidth, int itemCount, int itemHeight);

// Whether closing asks "Are you sure you want to quit?" first ("Ask Before Exit").
inline bool AskBeforeQuit(int askBeforeExit)
{
    return askBeforeExit != 0;
}

// --- Login dialog ---------------------------------------------------------------------------

enum class LoginFocus
{
    Email,
    Password
};

// The addresses of the e-mail list: the given address first (when not empty), then every
// recent user in order.
QStringList LoginEmailList(const QString& email, const QStringList& recentUsers);
// With no address the focus starts in the address field, otherwise in the password field.
LoginFocus LoginInitialFocus(const QString& email);
// The password field starts empty without an address, or when passwords are not saved.
bool LoginClearsPassword(const QString& email, int savePasswordSetting);

// --- Registration and password change --------------------------------------------------------

struct RegistrationFields
{
    QString email;
    QString nickname;
    QString password;
    int age = 0;
    QString city;
    QString company;
    QString county;
    QString firstName;
    QString gender;
    QString lastName;
    QString state;
    QString homePage;
};

// Whether an address has the shape the server accepts: split at the last '@', both parts
// non-empty; no ASCII control character (0x00-0x1F, 0x7F) or space anywhere; 3 to 254 bytes
// in UTF-8. The server applies the same rule; the dialogs check it before sending.
bool IsWellFormedAddress(const QString& address);
inline constexpr int kMinAddressBytes = 3;
inline constexpr int kMaxAddressBytes = 254;

// The first failing check, as the text to show; nothing when the fields may be sent.
std::optional<QString> CheckRegistration(const RegistrationFields& fields);

// The first failing check of a password change; nothing when NEWPASSWORD may be sent.
std::optional<QString> CheckPasswordChange(const QString& oldPassword,
                                           const QString& currentPassword,
                                           const QString& newPassword);

// --- First start ------------------------------------------------------------------------------

struct DetectedProxy
{
    QString host;
    int port = 80;
};

// The proxy of an http_proxy value ("http://host:port/", "host:port" or "host"); nothing when
// the value is empty or unusable.
std::optional<DetectedProxy> ParseHttpProxy(const QString& value);

} // namespace MainWindowRules
