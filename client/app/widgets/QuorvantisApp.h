#pragma once

// The application object: prepares what the client needs in the order it needs it, creates
// the hidden owner window, composes the client (its screen, then the core object, then the one
// attached to the other) and runs the main window; the program ends when the main window is
// gone. There is no check for a second running copy.

#include "app/CommandLine.h"
#include "app/widgets/DesktopBrowserLauncher.h"
#include "app/widgets/DesktopIdleSampler.h"
#include "app/widgets/DesktopNotifier.h"
#include "app/widgets/KeychainSecretStore.h"
#include "app/widgets/WaveSoundPlayer.h"
#include "core/RememberedPassword.h"
#include "core/SessionClock.h"
#include "core/SettingsStore.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class CQuorvantisClient;
class CWidgetUi;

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
    // The client with its main window (CMainDlg), which is owned by the hidden owner window and
    // deleted when it closes; the rest of the client goes with it.
    virtual QWidget* CreateMainWindow(QWidget* owner);

private:
    void TellKeyringUnavailable();
    // The windows first, then the core object they use.
    void EndClient();
    void ShowKeyringNoticeWhenFree();

    CommandLine::Options m_options;

    std::optional<CSettingsStore> m_settings;
    std::unique_ptr<QWidget> m_pHiddenWnd;
    std::unique_ptr<CWaveSoundPlayer> m_pSoundPlayer;
    std::unique_ptr<CDesktopNotifier> m_pNotifier;
    CDesktopBrowserLauncher m_browser;
    std::unique_ptr<CKeychainSecretStore> m_pSecretStore;
    std::unique_ptr<CRememberedPassword> m_pRememberedPassword;
    // The keyring notice waits while any modal box is up, so it never sits over a password or
    // connection box and never takes the key press meant for one.
    QTimer m_timerKeyringNotice;
    QPointer<QMessageBox> m_pKeyringNotice;
    CDesktopIdleSampler m_idleSampler;
    CSystemClock m_clock;
    // Declared in the order they must go: the core object outlives the screen.
    std::unique_ptr<CQuorvantisClient> m_pClient;
    std::unique_ptr<CWidgetUi> m_pUi;
    QMetaObject::Connection m_mainWindowGone;
};
