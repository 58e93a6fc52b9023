#pragma once

// What each preferences page shows, as plain values: the page loads one, the user edits it, the
// page compares it with what it loaded (changed?) and with the defaults, and hands it back to be
// saved. Core only.

#include <QList>
#include <QString>

// "User": the user's own details as the server keeps them.
struct UserFields
{
    QString email;
    QString nickname;
    QString firstName;
    QString lastName;
    QString gender;
    qint32 age = 0;
    QString homePage;
    QString company;
    QString city;
    QString state;
    QString country;
    bool operator==(const UserFields&) const = default;
};

// "Personal": the three texts others see.
struct PersonalFields
{
    QString personalMessage;
    QString comment;
    QString awayMessage;
    bool operator==(const PersonalFields&) const = default;
};

// "Incoming Messages": the message windows' preferences.
struct IncomingValues
{
    bool popupMessages = true;
    bool closeOnReply = true;
    QString font = QStringLiteral("Arial");
    qint32 fontSize = 12;
    qint32 width = 400;
    qint32 location = 1; // "New Message Location"; outside 0..4 no button is checked
    bool operator==(const IncomingValues&) const = default;
};

// One row of the "General" page's sound list.
struct SoundRow
{
    QString name; // "Message", "Login", ... (the settings are found by it)
    QString path;
    bool enabled = true;
    bool operator==(const SoundRow&) const = default;
};

// "General": the main window's look and idle timeout (server preferences, signed on only), the
// sign-on boxes and the sounds (local settings).
struct GeneralValues
{
    QString font = QStringLiteral("Arial");
    qint32 fontSize = 12;
    bool alwaysOnTop = false;
    qint32 idleTimeout = 5;
    bool savePassword = true;
    bool autoLogon = false;
    QList<SoundRow> sounds;
    bool operator==(const GeneralValues&) const = default;
};

// "Connection": how the client reaches its server (local settings).
struct ConnectionValues
{
    bool usePublic = true;
    QString server;
    qint32 serverPort = 1111;
    bool useProxy = false;
    QString proxy;
    qint32 proxyPort = 80;
    qint32 proxyTimeout = 120;
    bool operator==(const ConnectionValues&) const = default;

    // The server fields count only while the public server is not used, the proxy fields only
    // while the proxy is.
    bool ServerFieldsEnabled() const { return !usePublic; }
    bool ProxyFieldsEnabled() const { return useProxy; }
};

// "Misc": five switches kept on the server.
struct MiscValues
{
    bool showInWhoOnline = true;
    bool showIp = false;
    bool alwaysAcceptChat = false;
    bool askToSaveConf = true;
    bool askBeforeExit = true;
    bool operator==(const MiscValues&) const = default;
};

// The main window as it looks now: what the "General" page starts from.
struct MainWindowLook
{
    QString font;
    qint32 fontSize = 0;
    bool alwaysOnTop = false;
};
