#include "app/widgets/QuorvantisApp.h"

#include "app/QuorvantisClient.h"
#include "app/widgets/WidgetUi.h"
#include "core/MessageId.h"
#include "shell/widgets/MainDlg.h"

#include "Packet.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QTimer>

CQuorvantisApp::CQuorvantisApp() = default;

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

    m_settings.emplace();

    // Platform services; none of them touches a device or the keyring until first used.
    m_pSoundPlayer = std::make_unique<CWaveSoundPlayer>();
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
                       m_idleSampler, m_clock},
        *m_pUi);
    m_pUi->Attach(*m_pClient);
    // Owned by the hidden owner window; it deletes itself when closed.
    CMainDlg* wnd = m_pUi->MainWindow();
    wnd->setAttribute(Qt::WA_DeleteOnClose);
    m_mainWindowGone = connect(wnd, &QObject::destroyed, this, [this] { EndClient(); });
    return wnd;
}

void CQuorvantisApp::TellKeyringUnavailable()
{
    auto* box = new QMessageBox(QMessageBox::Information, tr("Quorvantis"),
                                CRememberedPassword::UnavailableText(), QMessageBox::Ok,
                                m_pHiddenWnd.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->open();
}
