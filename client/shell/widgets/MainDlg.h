#pragma once

// The program's one permanent window: the menu bar, the advertising banner, the "Status:" box
// with the Away button, the contact list pane and the status line, and the program's icon in
// the notification area. It is the session's screen (ISessionUi); the core object it shows is
// attached once it stands. Closing it ends the program.

#include <QtWidgets/qtwidgetsglobal.h>

#include "session/SessionUi.h"
#include "shell/TrayAttention.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class CAniGIF;
class CContactList;
class CContactListCtrl;
class CFileTransferWindows;
class CIconButton;
class CMessagingWindows;
class CQuorvantisClient;
class CRememberedPassword;
class CSessionWnd;
class CSettingsStore;
class CStatusLine;
class CWaitDlg;
class IBrowserLauncher;
class ISoundPlayer;
class QComboBox;
class QLabel;
class QMenu;

struct MainDlgServices
{
    CSettingsStore& settings;
    ISoundPlayer& sounds;
    IBrowserLauncher& browser;
    CRememberedPassword& password;
};

class CMainDlg : public QMainWindow, public ISessionUi
{
    Q_OBJECT
public:
    // Menu commands; other windows may send 1044, 1045 and 32790 too.
    enum Command
    {
        kCmdLoginNewUser = 32771,
        kCmdLogoff = 32772,
        kCmdRegister = 32773,
        kCmdPreferences = 32774,
        kCmdAbout = 32775,
        kCmdOnlineHelp = 32776,
        kCmdHideWindow = 32777,
        kCmdPopupMessages = 32778,
        kCmdExit = 32779,
        kCmdHeldMessages = 32790,
        kCmdChangePassword = 32792,
        kCmdAddFriend = 32796,
        kCmdFindFriend = 32797,
        kCmdJoinConference = 32800,
        kCmdEntireLog = 32801,
        kCmdBrowseOnline = 32802,
        kCmdSystemLoginNewUser = 1042,
        kCmdHide = 1044,
        kCmdShowNormal = 1045,
    };
    static constexpr int kTrayIconId = 128;

    // Builds the window; it shows the signed-off state until Attach.
    CMainDlg(const MainDlgServices& services, QWidget* owner = nullptr);
    ~CMainDlg() override;

    // The core object the window shows and commands (not owned; it outlives the window), the
    // messaging windows its menu items open, and the transfer window the session closes.
    void Attach(CQuorvantisClient& client, CMessagingWindows& messaging,
                CFileTransferWindows& transfers);

    // The end of start-up, once the window shows: the first start's dialogs, then the
    // automatic sign-on.
    void Start();

    // --- ISessionUi ---------------------------------------------------------------------------
    void SetStatus(const QString& text, bool scroll, int revertMs) override;
    void ShowMessage(const QString& text) override;
    std::optional<LoginAnswer> AskLogin(const LoginRequest& request) override;
    void ShowMainWindow() override;
    bool RunWaitDialog() override;
    void CloseWaitDialog() override;
    void SetTrayIcon(TrayIcon icon, const QString& toolTip) override;
    void SetStatusEntries(const QList<StatusEntry>& entries, StatusEntry selected) override;
    void SelectStatusEntry(StatusEntry entry) override;
    void FocusConferenceButton() override;
    void SetAwayButton(bool away) override;
    void EnableSignedOnMenus(bool enabled) override;
    void CheckPopupMessages(bool checked) override;
    void SetAlwaysOnTop(bool onTop) override;
    void SetContactListFont(const QString& family, int pointSize) override;
    void CloseWindow(SessionWindow window) override;

    // --- Attention ----------------------------------------------------------------------------
    void NoteHeldMessage(const QString& email) { m_attention.NoteHeldMessage(email); }
    void ClearHeldMessage(const QString& email) { m_attention.ClearHeldMessage(email); }
    void NoteInvitation(const QString& text) { m_attention.NoteInvitation(text); }
    void ClearInvitation(const QString& text) { m_attention.ClearInvitation(text); }
    void NoteFileOffer(const QString& text) { m_attention.NoteFileOffer(text); }
    void ClearFileOffer(const QString& text) { m_attention.ClearFileOffer(text); }

    // Runs a menu command (or one of the commands other windows send).
    void OnCommand(int command);
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // A click on a desktop notice: what a click on the icon does for that kind.
    void OnNoticeActivated(NoticeKind kind);
    // The registration dialog, modal; the new address and password when it succeeded.
    std::optional<LoginAnswer> RunNewUserDialog();

    // --- For the windows and tests --------------------------------------------------------------
    CSessionWnd& Session();
    CMessagingWindows& Messaging() { return *m_pMessaging; }
    CContactList& Contacts();
    CTrayAttention& Attention() { return m_attention; }
    CStatusLine* StatusLine() const { return m_pStatusLine; }
    QComboBox* StatusBox() const { return m_pStatusBox; }
    CIconButton* AwayButton() const { return m_pAwayButton; }
    QAction* Action(int command) const { return m_actions.value(command); }
    QMenu* TrayMenu() const { return m_pTrayMenu.get(); }
    // The tool tip as shown, with the unread messages.
    QString TrayToolTip() const;
    // The notification-area icon; null without a notification area.
    QSystemTrayIcon* Tray() const { return m_pTray.get(); }
    bool IsAlwaysOnTop() const { return m_bAlwaysOnTop; }
    CContactListCtrl* Pane() const { return m_pPane; }
    QString ContactListFontFamily() const { return m_strFontName; }
    int ContactListFontSize() const { return m_nFontSize; }
    bool IsMeantVisible() const { return m_bVisible; }
    QColor BackgroundColour() const { return m_background; }

Q_SIGNALS:
    // A left click on the icon while it blinks for held messages only, or command 32790 (the
    // held messages are then shown).
    void heldMessagesRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, int command, const QString& text);
    void PlaceControls();
    void RestoreGeometry();
    void SaveGeometry();
    void ShowTrayPicture(TrayPicture picture);
    void SetUnreadCount(int count);
    void HideWindow();
    void ShowNormally();
    void OnStatusBoxActivated(int index);
    void ChangePassword();
    void RunModal(QDialog& dialog);
    QWidget* WaitOwner();

    CSettingsStore& m_settings;
    ISoundPlayer& m_sounds;
    IBrowserLauncher& m_browser;
    CRememberedPassword& m_password;

    int m_nArialFont = -1; // the application font loaded from arial.ttf
    CQuorvantisClient* m_pCore = nullptr;
    CSessionWnd* m_pSession = nullptr;
    CMessagingWindows* m_pMessaging = nullptr;
    CFileTransferWindows* m_pTransfers = nullptr;
    CTrayAttention m_attention;

    QWidget* m_pClient = nullptr;
    CAniGIF* m_pBanner = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    QComboBox* m_pStatusBox = nullptr;
    CIconButton* m_pAwayButton = nullptr;
    CContactListCtrl* m_pPane = nullptr;
    CStatusLine* m_pStatusLine = nullptr;
    QList<StatusEntry> m_listEntries;

    std::unique_ptr<QSystemTrayIcon> m_pTray;
    std::unique_ptr<QMenu> m_pTrayMenu;
    QString m_strToolTip; // the session's, without the unread messages
    int m_nUnread = 0;
    QHash<int, QAction*> m_actions;

    QColor m_background;
    QString m_strFontName = QStringLiteral("Arial");
    int m_nFontSize = 10;
    bool m_bAlwaysOnTop = false;
    bool m_bVisible = false;
    bool m_bQuitting = false;
    // The wait dialog that runs now, innermost first; the state belongs to RunWaitDialog.
    struct WaitRun;
    WaitRun* m_pWaitRun = nullptr;
};
