#include "app/widgets/DesktopBrowserLauncher.h"

#include <QDesktopServices>

bool CDesktopBrowserLauncher::OpenUrl(const QUrl& url)
{
    // The address travels as one argument to the handler; no shell is involved.
    return QDesktopServices::openUrl(url);
}
