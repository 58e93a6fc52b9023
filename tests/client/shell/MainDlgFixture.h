#pragma once

// What the main window and its dialogs need around them in tests: the client composed as the
// program composes it, over a settings store in a private config home, a keyring in memory, a
// silent sound player, a browser that records and a still pointer; and a way to answer modal
// windows as a user would.

#include "ClientFakes.h"
#include "WhenModal.h"

#include "app/QuorvantisClient.h"
#include "app/widgets/WidgetUi.h"
#include "contacts/ContactList.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"
#include "shell/widgets/MainDlg.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class MainDlgHarness
{
public:
    MainDlgHarness()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        m_pSettings = std::make_unique<CSettingsStore>(
            m_dir.filePath(QStringLiteral("config/Quorvantis/Quorvantis.ini")));
        m_pPassword = std::make_unique<CRememberedPassword>(m_keyring);
    }

    CMainDlg& Make()
    {
        m_pUi.reset();
        m_pClient.reset();
        m_pUi = std::make_unique<CWidgetUi>(
            MainDlgServices{*m_pSettings, m_sounds, m_browser, *m_pPassword});
        m_pClient = std::make_unique<CQuorvantisClient>(
            ClientServices{*m_pSettings, *m_pPassword, m_sounds, m_browser, m_sampler, m_clock,
                           m_pNotifier},
            *m_pUi);
        m_pUi->Attach(*m_pClient);
        return *m_pUi->MainWindow();
    }
    CMainDlg& Main() { return *m_pUi->MainWindow(); }
    CSettingsStore& Settings() { return *m_pSettings; }

    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_pSettings;
    MemorySecretStore m_keyring;
    std::unique_ptr<CRememberedPassword> m_pPassword;
    RecordingSoundPlayer m_sounds;
    RecordingBrowser m_browser;
    FakeIdleSampler m_sampler;
    CSystemClock m_clock;
    INotifier* m_pNotifier = nullptr; // the desktop's notices, when a test wants them
    // The windows go before the core object they use.
    std::unique_ptr<CQuorvantisClient> m_pClient;
    std::unique_ptr<CWidgetUi> m_pUi;
};
