/*
 * Filters page addresses given as text before they reach the launcher: the text is trimmed,
 * completed with a scheme, parsed, then checked against a short list of schemes. The help page
 * takes the same path.
 */
#include "core/BrowserLauncher.h"

#include "core/AppInfo.h"

#include "core/ShellLog.h"

namespace {

bool IsWebScheme(const QString& scheme)
{
    static const QStringList kSchemes{QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("ftp"), QStringLiteral("mailto")};
    return kSchemes.contains(scheme, Qt::CaseInsensitive);
}

} // namespace

void OpenInBrowser(IBrowserLauncher& launcher, const QString& url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return;
    // A name without a scheme ("www.example.org", "web.example.org:8080/x") is a web address.
    const bool hasScheme = text.contains(QLatin1String("://")) ||
                           text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    const QUrl address(hasScheme ? text : QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!address.isValid() || !IsWebScheme(address.scheme())) {
        qCDebug(lcShell) << "not a web address, not opened:" << address.scheme();
        return;
    }
    if (!launcher.OpenUrl(address))
        qCDebug(lcShell) << "the browser could not be started";
}

void OpenOnlineHelp(IBrowserLauncher& launcher)
{
    OpenInBrowser(launcher, AppInfo::onlineHelpUrl());
}
