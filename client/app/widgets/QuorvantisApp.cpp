#include "app/widgets/QuorvantisApp.h"

#include "app/QuorvantisClient.h"
#include "app/widgets/WidgetUi.h"
#include "core/MessageId.h"
#include "session/SessionWnd.h"
#include "shell/widgets/MainDlg.h"

#include "Packet.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int kNoticePollMs = 200; // how soon the keyring notice follows a closing box

} // namespace

CQuorvantisApp::CQuorvantisApp(const CommandLine::Options& options) : m_options(options)
{
    m_timerKeyringNotice.setInterval(kNoticePollMs);
    connect(&m_timerKeyringNotice, &QTimer::timeout, this,
            &CQuorvantisApp::ShowKeyringNoticeWhenFree);
}

CQuorvantisApp::~CQuorvantisApp()
{
    EndClient();
}

void CQuorvantisApp::EndClient()
{
    QObject::disconnect(m_mainWindowGone);
    m_pUi.reset();
    m_pClient.reset();
}

void CQuorvantisApp::InitInstance()
{
    // Before anything else, so no packet is ever built without it.
    Packet::SetVersion(QLatin1String(kProtocolVersion));

    InitMessageIdRandom(quint32(QDateTime::currentMSecsSinceEpoch()));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvantis"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantis"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvantis"));
    // The main window may hide in the notification area; only its end ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Every settings file of the program (this store, the banner's keys) lives under the
    // profile folder when one was given, else in the user's configuration folder.
    const QString configRoot =
        m_options.profileDir.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : m_options.profileDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configRoot);
    m_settings.emplace();

    // Platform services; none of them touches a device or the keyring until first used.
    m_pSoundPlayer = std::make_unique<CWaveSoundPlayer>();
    m_pNotifier = std::make_unique<CDesktopNotifier>();
    // Named after the settings file, so two clients with two config homes keep two passwords.
    m_pSecretStore = std::make_unique<CKeychainSecretStore>(QStringLiteral("Quorvantis ") +
                                                            m_settings->FileName());
    m_pRememberedPassword = std::make_unique<CRememberedPassword>(*m_pSecretStore);
    connect(m_pRememberedPassword.get(), &CRememberedPassword::keyringUnavailable, this,
            &CQuorvantisApp::TellKeyringUnavailable);

    // Never shown: it owns the main window, which therefore needs no task-bar entry of its own.
    m_pHiddenWnd = std::make_unique<QWidget>();
    m_pHiddenWnd->setWindowTitle(tr("Quorvantis Hidden Window"));
}

int CQuorvantisApp::Run()
{
    InitInstance();
    QWidget* mainWnd = CreateMainWindow(m_pHiddenWnd.get());
    if (!mainWnd)
        return 1;
    // Queued, so an early close still ends the loop that starts below.
    connect(mainWnd, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    if (auto* mainDlg = qobject_cast<CMainDlg*>(mainWnd))
        mainDlg->Session().SetFixedServer(m_options.server);
    mainWnd->show();
    // What can wait (the keyring, the first start's dialogs, the sign-on) runs once the window
    // is up.
    if (auto* mainDlg = qobject_cast<CMainDlg*>(mainWnd))
        QTimer::singleShot(0, mainDlg, &CMainDlg::Start);
    return QCoreApplication::exec();
}

QWidget* CQuorvantisApp::CreateMainWindow(QWidget* owner)
{
    EndClient();
    m_pUi = std::make_unique<CWidgetUi>(
        MainDlgServices{*m_settings, *m_pSoundPlayer, m_browser, *m_pRememberedPassword}, owner);
    m_pClient = std::make_unique<CQuorvantisClient>(
        ClientServices{*m_settings, *m_pRememberedPassword, *m_pSoundPlayer, m_browser,
                       m_idleSampler, m_clock, m_pNotifier.get()},
        *m_pUi);
    m_pUi->Attach(*m_pClient);
    m_pNotifier->SetFallbackTray(m_pUi->MainWindow()->Tray());
    // Owned by the hidden owner window; it deletes itself when closed.
    CMainDlg* wnd = m_pUi->MainWindow();
    wnd->setAttribute(Qt::WA_DeleteOnClose);
    m_mainWindowGone = connect(wnd, &QObject::destroyed, this, [this] { EndClient(); });
    return wnd;
}

void CQuorvantisApp::TellKeyringUnavailable()
{
    // Once per profile: a later start on the same computer has nothing new to hear.
    if (m_settings->Get(SettingKey::KeyringNoticeGiven) != 0)
        return;
    {
        // The password cannot be saved, so the boxes say so from now on (auto logon needs it).
        CSettingsWriter writer(*m_settings);
        writer.Set(SettingKey::KeyringNoticeGiven, 1);
        writer.Set(SettingKey::SavePassword, 0);
        writer.Set(SettingKey::AutoLogon, 0);
    }
    m_timerKeyringNotice.start();
    ShowKeyringNoticeWhenFree();
}

void CQuorvantisApp::ShowKeyringNoticeWhenFree()
{
    if (QApplication::activeModalWidget())
        return; // the login dialog or a message box is up: after it
    m_timerKeyringNotice.stop();
    // Over the main window it is about, not over the hidden owner in the screen's corner.
    QWidget* parent = m_pUi && m_pUi->MainWindow() ? static_cast<QWidget*>(m_pUi->MainWindow())
                                                   : m_pHiddenWnd.get();
    auto* box = new QMessageBox(QMessageBox::Information, tr("Quorvantis"),
                                CRememberedPassword::UnavailableText(), QMessageBox::NoButton,
                                parent);
    // Nothing here answers Return: the box does not take the focus when it opens, and its one
    // button is a Close (a rejecting role, which no dialog makes its default); Escape closes it.
    box->addButton(QMessageBox::Close)->setAutoDefault(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    m_pKeyringNotice = box;
    box->show();
}
