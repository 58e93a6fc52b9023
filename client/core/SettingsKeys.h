#pragma once

// Every key of the local settings store, with its section and its default, in one table.
// Callers read and write through CSettingsStore with these constants, so a default lives
// here and nowhere else.

enum class SettingsSection
{
    Settings,
    Users,
    Preferences,
};

struct IntSetting
{
    SettingsSection section;
    const char* key;
    int def;
};

struct TextSetting
{
    SettingsSection section;
    const char* key;
    const char* def;
};

namespace SettingKey {

constexpr SettingsSection S = SettingsSection::Settings;

// Connection
inline constexpr IntSetting UsePublic{S, "UsePublic", 1};
inline constexpr TextSetting DefaultServer{S, "DefaultServer", ""};
// Discovery treats an absent port as -1; the Connection page shows kShownServerPort instead.
inline constexpr IntSetting DefaultServerPort{S, "DefaultServerPort", -1};
inline constexpr int kShownServerPort = 1111;
inline constexpr IntSetting UseProxy{S, "UseProxy", 0};
inline constexpr TextSetting Proxy{S, "Proxy", ""};
inline constexpr IntSetting Port{S, "Port", 80};
inline constexpr IntSetting ProxyTimeout{S, "ProxyTimeout", 120}; // seconds between PINGs

// Sign-on
inline constexpr IntSetting AutoLogon{S, "AutoLogon", 0};
inline constexpr IntSetting SavePassword{S, "SavePassword", 1};
inline constexpr TextSetting AutoEmail{S, "AutoEmail", ""};
// The remembered password is never in this store: see CRememberedPassword.
// 1 once the user was told that this computer has no keyring for the password (said once).
inline constexpr IntSetting KeyringNoticeGiven{S, "KeyringNoticeGiven", 0};
inline constexpr IntSetting FirstTime{S, "FirstTime", 1};

// Window geometry
inline constexpr IntSetting Width{S, "Width", 130};
inline constexpr IntSetting Height{S, "Height", 450};
inline constexpr IntSetting LastX{S, "LastX", -1};
inline constexpr IntSetting LastY{S, "LastY", -1};
inline constexpr IntSetting LastSendX{S, "LastSendX", 0};
inline constexpr IntSetting LastSendY{S, "LastSendY", 0};
inline constexpr IntSetting LastSendWidth{S, "LastSendWidth", 400};
inline constexpr IntSetting LastSendHeight{S, "LastSendHeight", 300};
inline constexpr IntSetting ChatWidth{S, "ChatWidth", 600};
inline constexpr IntSetting ChatHeight{S, "ChatHeight", 400};
inline constexpr IntSetting ChatNamesWidth{S, "ChatNamesWidth", 125};
inline constexpr IntSetting ChatCenterWidth{S, "ChatCenterWidth", 400};
inline constexpr IntSetting ChatCenterHeight{S, "ChatCenterHeight", 200};

// Folders last used
inline constexpr TextSetting ConferenceSaveDialog{S, "ConferenceSaveDialog", ""};
inline constexpr TextSetting ViewLogSaveDialog{S, "ViewLogSaveDialog", ""};
inline constexpr TextSetting FileTransferDir{S, "FileTransferDir", ""};

// Sound events: a file name and a switch each (see EventSound.h)
inline constexpr TextSetting MessageSound{S, "MessageSound", "message.wav"};
inline constexpr TextSetting LoginSound{S, "LoginSound", "login.wav"};
inline constexpr TextSetting LogoutSound{S, "LogoutSound", "logoff.wav"};
inline constexpr TextSetting ConfSound{S, "ConfSound", "conf.wav"};
inline constexpr TextSetting ConfMsgSound{S, "ConfMsgSound", "confmsg.wav"};
inline constexpr TextSetting FileSound{S, "FileSound", "file.wav"};
inline constexpr IntSetting MakeMessageSound{S, "MakeMessageSound", 1};
inline constexpr IntSetting MakeLoginSound{S, "MakeLoginSound", 1};
inline constexpr IntSetting MakeLogoutSound{S, "MakeLogoutSound", 1};
inline constexpr IntSetting MakeConfSound{S, "MakeConfSound", 1};
inline constexpr IntSetting MakeConfMsgSound{S, "MakeConfMsgSound", 1};
inline constexpr IntSetting MakeFileSound{S, "MakeFileSound", 1};

// Desktop notices, one switch per kind; kept here, not on the server. A contact coming online
// is not told by default: on a long list it would be a stream of notices.
inline constexpr IntSetting NotifyMessage{S, "NotifyMessage", 1};
inline constexpr IntSetting NotifyInvitation{S, "NotifyInvitation", 1};
inline constexpr IntSetting NotifyFileOffer{S, "NotifyFileOffer", 1};
inline constexpr IntSetting NotifyContactOnline{S, "NotifyContactOnline", 0};

// Section "Users": the addresses that signed on here, 1 the most recent.
inline constexpr IntSetting UserCount{SettingsSection::Users, "Count", 0};
inline constexpr const char* kUserPrefix = "User"; // "User1", "User2", ...

// Section "Preferences": the window background; nothing in the client writes these.
inline constexpr IntSetting BackgroundRed{SettingsSection::Preferences, "BackgroundRed", -1};
inline constexpr IntSetting BackgroundGreen{SettingsSection::Preferences, "BackgroundGreen", -1};
inline constexpr IntSetting BackgroundBlue{SettingsSection::Preferences, "BackgroundBlue", -1};

// Every integer and text key, for code that walks the whole table (tests, diagnostics).
inline constexpr IntSetting kIntKeys[] = {
    UsePublic,
    DefaultServerPort,
    UseProxy,
    Port,
    ProxyTimeout,
    AutoLogon,
    SavePassword,
    KeyringNoticeGiven,
    FirstTime,
    Width,
    Height,
    LastX,
    LastY,
    LastSendX,
    LastSendY,
    LastSendWidth,
    LastSendHeight,
    ChatWidth,
    ChatHeight,
    ChatNamesWidth,
    ChatCenterWidth,
    ChatCenterHeight,
    MakeMessageSound,
    MakeLoginSound,
    MakeLogoutSound,
    MakeConfSound,
    MakeConfMsgSound,
    MakeFileSound,
    NotifyMessage,
    NotifyInvitation,
    NotifyFileOffer,
    NotifyContactOnline,
    UserCount,
    BackgroundRed,
    BackgroundGreen,
    BackgroundBlue,
};
inline constexpr TextSetting kTextKeys[] = {
    DefaultServer,     Proxy,           AutoEmail,    ConferenceSaveDialog,
    ViewLogSaveDialog, FileTransferDir, MessageSound, LoginSound,
    LogoutSound,       ConfSound,       ConfMsgSound, FileSound,
};

} // namespace SettingKey
