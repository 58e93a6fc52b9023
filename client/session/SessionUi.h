#pragma once

// What the session needs from the screen. The main window implements it; tests record it.
// Every call comes on the user-interface thread. Calls that run a modal loop (message boxes,
// the login and wait dialogs) keep the session's mailbox draining meanwhile.

#include <QList>
#include <QString>

#include <optional>

enum class TrayIcon
{
    Offline,
    Online,
    Away
};

// The entries of the main window's "Status:" box.
enum class StatusEntry
{
    Online,
    Away,
    Back,
    Hidden,
    Visible,
    Offline
};

// Windows of the main window that the session closes when the user's session ends.
enum class SessionWindow
{
    ConferenceCenter,
    FileTransfer,
    Composer
};

struct LoginRequest
{
    QString email;    // pre-filled address
    QString password; // the remembered password, or empty
    bool autoLogon = false;
    bool savePassword = true;
};

struct LoginAnswer
{
    QString email;
    QString password;
};

class ISessionUi
{
public:
    virtual ~ISessionUi() = default;

    // The status line: a text, whether it scrolls, and after how many ms the previous text
    // returns (0: it stays).
    virtual void SetStatus(const QString& text, bool scroll, int revertMs) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The login dialog, modal; nothing when the user cancels. The dialog itself stores its
    // check boxes and, when asked to, the password.
    virtual std::optional<LoginAnswer> AskLogin(const LoginRequest& request) = 0;
    virtual void ShowMainWindow() = 0;

    // The server wait dialog, modal. True when CloseWaitDialog ended it, false on Cancel.
    virtual bool RunWaitDialog() = 0;
    virtual void CloseWaitDialog() = 0;

    virtual void SetTrayIcon(TrayIcon icon, const QString& toolTip) = 0;
    virtual void SetStatusEntries(const QList<StatusEntry>& entries, StatusEntry selected) = 0;
    virtual void SelectStatusEntry(StatusEntry entry) = 0;
    virtual void FocusConferenceButton() = 0;
    virtual void SetAwayButton(bool away) = 0;
    // The menu items "Popup Messages" and "Change Password", enabled or greyed together.
    virtual void EnableSignedOnMenus(bool enabled) = 0;
    virtual void CheckPopupMessages(bool checked) = 0;
    virtual void SetAlwaysOnTop(bool onTop) = 0;
    virtual void SetContactListFont(const QString& family, int pointSize) = 0;
    virtual void CloseWindow(SessionWindow window) = 0;
};
