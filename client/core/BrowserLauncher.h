#pragma once

// How core opens a web page: the widget layer hands the address to the desktop's browser as
// one argument; tests record it.

#include <QUrl>

class IBrowserLauncher
{
public:
    virtual ~IBrowserLauncher() = default;
    // False when nothing could be started; callers ignore it.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// Opens a page given as text (a link from a message, a home page, the help address). Web
// addresses ("http://", "https://", "ftp://", "mailto:", or a bare "www." name) go to the
// launcher; anything else - a local file, an unknown scheme handler - is not opened, since
// the text may come from another user. Failures are silent.
void OpenInBrowser(IBrowserLauncher& launcher, const QString& url);

// The product's online help page.
void OpenOnlineHelp(IBrowserLauncher& launcher);
