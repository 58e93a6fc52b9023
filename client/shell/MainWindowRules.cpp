/*
 * Computes window geometry, login form defaults, input checks and a proxy address as free
 * functions that touch no widget and keep no state, leaving callers to apply the results. The two
 * Check functions return the text of the first rule that failed, or nullopt when the input is
 * accepted. ParseHttpProxy uses nullopt the other way round, for a value that yields no host.
 */
#include "shell/MainWindowRules.h"

#include "shell/ShellTexts.h"

#include <QUrl>

namespace MainWindowRules {

ControlPlacement PlaceControls(int w, int h, int labelWidth, int boxHeight)
{
    ControlPlacement p;
    p.banner = QRect((w - kBannerWidth) / 2, 0, kBannerWidth, kBannerHeight);
    p.statusLabel = QRect(1, kStatusBoxTop, labelWidth, boxHeight);
    // Ends one pixel short of w: with w 300 and labelWidth 60, x is 63 and the width 236. qMax
    // stops a narrow window from producing a negative width.
    p.statusBox = QRect(labelWidth + 3, kStatusBoxTop, qMax(0, w - labelWidth - 4), boxHeight);
    p.pane = QRect(0, kBannerHeight + boxHeight + 4, w, qMax(0, h - boxHeight - 82));
    // The Away button shares the status line's row, at its right end.
    const int top = h - kStatusLineFromBottom;
    p.statusLine = QRect(0, top, qMax(0, w - kAwayButtonSize - 2), kStatusLineHeight);
    p.awayButton = QRect(w - kAwayButtonSize - 1, top, kAwayButtonSize, kStatusLineHeight);
    return p;
}

QPoint ClampPosition(int lastX, int lastY, const QRect& usableScreen)
{
    // Relative to the screen's own corner, so a window stored on a second screen stays there.
    const int left = usableScreen.x();
    const int top = usableScreen.y();
    int x = lastX < left ? left : lastX;
    int y = lastY < top ? top : lastY;
    // Too far right goes back to the left edge, not to the nearest fit: with left 1920 and width
    // 1920, 3800 exceeds 3790 and becomes 1920.
    if (x > left + usableScreen.width() - 50)
        x = left;
    if (y > top + usableScreen.height() - 20)
        y = top;
    return {x, y};
}

QPoint TrayMenuPosition(const QPoint& pointer, int menuWidth, int itemCount, int itemHeight)
{
    // The last row starts level with the pointer: five rows of 20 put the top 80 above it.
    return {pointer.x() - menuWidth, pointer.y() - (itemCount - 1) * itemHeight};
}

QStringList LoginEmailList(const QString& email, const QStringList& recentUsers)
{
    QStringList list;
    if (!email.isEmpty())
        list.append(email);
    list.append(recentUsers);
    return list;
}

LoginFocus LoginInitialFocus(const QString& email)
{
    return email.isEmpty() ? LoginFocus::Email : LoginFocus::Password;
}

bool LoginClearsPassword(const QString& email, int savePasswordSetting)
{
    return email.isEmpty() || savePasswordSetting == 0;
}

bool IsWellFormedAddress(const QString& address)
{
    const QByteArray bytes = address.toUtf8();
    if (bytes.size() < kMinAddressBytes || bytes.size() > kMaxAddressBytes)
        return false;
    for (const char c : bytes) {
        // Plain char may be signed; bytes of non-ASCII characters would then be negative and fail
        // the test below.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) // controls, ASCII white space included, and space
            return false;
    }
    // The last @ needs a byte on both sides: "a@b@" has it at 3 of 4 bytes and fails.
    const qsizetype at = bytes.lastIndexOf('@');
    return at > 0 && at < bytes.size() - 1;
}

std::optional<QString> CheckRegistration(const RegistrationFields& fields)
{
    if (fields.email.isEmpty())
        return ShellTexts::EnterEmail();
    if (fields.nickname.isEmpty())
        return ShellTexts::EnterNickname();
    if (fields.password.isEmpty())
        return ShellTexts::EnterPassword();
    // Tested after the empty checks, so a blank email gets EnterEmail instead.
    if (!IsWellFormedAddress(fields.email))
        return ShellTexts::ValidEmail();
    return std::nullopt;
}

std::optional<QString> CheckPasswordChange(const QString& oldPassword,
                                           const QString& currentPassword,
                                           const QString& newPassword)
{
    if (oldPassword != currentPassword)
        return ShellTexts::WrongOldPassword();
    if (newPassword.isEmpty())
        return ShellTexts::NoNewPassword();
    return std::nullopt;
}

std::optional<DetectedProxy> ParseHttpProxy(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The added scheme lets a bare "proxy:3128" parse as host and port.
    const QUrl url = QUrl::fromUserInput(
        text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return DetectedProxy{url.host(), url.port(80)};
}

} // namespace MainWindowRules
