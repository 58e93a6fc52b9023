#pragma once

// The application object: prepares what the client needs in the order it needs it, creates
// the hidden owner window, composes the client (its screen, then the core object, then the one
// attached to the other) and runs the main window; the program ends when the main window is
// gone. There is no check for a second running copy.

#include "app/widgets/DesktopBrowserLauncher.h"
#include "app/widgets/DesktopIdleSampler.h"
#include "app/widgets/KeychainSecretStore.h"
#include "core/RememberedPassword.h"
#include "core/SessionClock.h"
#include "core/SettingsStore.h"
#include "app/widgets/WaveSoundPlayer.h"

#include <QObject>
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

    CQuorvantisApp();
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

protected:
    // The client with its main window (CMainDlg), which is owned by the hidden owner window and
    // deleted when it closes; the rest of the client goes with it.
    virtual QWidget* CreateMainWindow(QWidget* owner);

private:
    void TellKeyringUnavailable();
    // The windows first, then the core object they use.
    void EndClient();

    std::optional<CSettingsStore> m_settings;
    std::unique_ptr<QWidget> m_pHiddenWnd;
    std::unique_ptr<CWaveSoundPlayer> m_pSoundPlayer;
    CDesktopBrowserLauncher m_browser;
    std::unique_ptr<CKeychainSecretStore> m_pSecretStore;
    std::unique_ptr<CRememberedPassword> m_pRememberedPassword;
    CDesktopIdleSampler m_idleSampler;
    CSystemClock m_clock;
    // Declared in the order they must go: the core object outlives the screen.
    std::unique_ptr<CQuorvantisClient> m_pClient;
    std::unique_ptr<CWidgetUi> m_pUi;
    QMetaObject::Connection m_mainWindowGone;
};
