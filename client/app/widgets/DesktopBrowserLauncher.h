#pragma once

// Opens addresses with the desktop's own handler (the user's browser for web pages).

#include "core/BrowserLauncher.h"

class CDesktopBrowserLauncher : public IBrowserLauncher
{
public:
    bool OpenUrl(const QUrl& url) override;
};
