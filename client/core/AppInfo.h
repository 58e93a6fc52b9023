#pragma once

// Build-time facts about the service the client talks to.

#include <QString>

namespace AppInfo {

// Host of the public message server and of the web pages (guide, help).
QString publicHost();
int publicPort(); // message port of the public server
int webPort();    // web port of the public host

// The online help page on the public host.
QString onlineHelpUrl();

} // namespace AppInfo
