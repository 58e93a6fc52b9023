#pragma once

// The application object: prepares what the client needs in the order it needs it, creates
// the hidden owner window and runs the main window; the program ends when the main window
// is gone. There is no check for a second running copy.

#include "shell/CommandLine.h"
#include "shell/DesktopBrowserLauncher.h"
#include "shell/KeychainSecretStore.h"
#include "shell/RememberedPassword.h"
#include "shell/SettingsStore.h"
#include "shell/WaveSoundPlayer.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class CQuorvantisApp : public QObject
{
    Q_OBJECT

public:
    // The protocol version every packet carries.
    static constexpr const char* kProtocolVersion = "3.00";

    // options: what the command line asked for this run (another profile, a fixed server).
    explicit CQuorvantisApp(const CommandLine::Options& options = {});
    ~CQuorvantisApp() override;

    // Start-up up to the main window: version, random generator, settings, owner window.
    void InitInstance();
    // InitInstance, then the main window and the event loop; returns the exit code.
    int Run();

    const CSettingsStore& Settings() const { return *m_settings; }
    ISoundPlayer& SoundPlayer() { return *m_pSoundPlayer; }
    IBrowserLauncher& BrowserLauncher() { return m_browser; }
    CRememberedPassword& RememberedPassword() { return *m_pRememberedPassword; }
    QWidget* HiddenWindow() const { return m_pHiddenWnd.get(); }
    const CommandLine::Options& Options() const { return m_options; }
    // The keyring notice once it is on screen (for tests); null before and after.
    QMessageBox* KeyringNotice() const { return m_pKeyringNotice; }

protected:
    // The main window (CMainDlg), owned by the hidden owner window and deleted when it closes.
    virtual QWidget* CreateMainWindow(QWidget* owner);

private:
    void TellKeyringUnavailable();
    void ShowKeyringNoticeWhenFree();

    CommandLine::Options m_options;

    std::optional<CSettingsStore> m_settings;
    std::unique_ptr<QWidget> m_pHiddenWnd;
    std::unique_ptr<CWaveSoundPlayer> m_pSoundPlayer;
    CDesktopBrowserLauncher m_browser;
    std::unique_ptr<CKeychainSecretStore> m_pSecretStore;
    std::unique_ptr<CRememberedPassword> m_pRememberedPassword;
    // The keyring notice waits while any modal box is up, so it never sits over a password or
    // connection box and never takes the key press meant for one.
    QTimer m_timerKeyringNotice;
    QPointer<QMessageBox> m_pKeyringNotice;
};
