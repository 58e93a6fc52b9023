#pragma once

// What the main window and its dialogs need around them in tests: a settings store in a
// private config home, a keyring in memory, a silent sound player, a browser that records, and
// a way to answer modal windows as a user would.

#include "core/BrowserLauncher.h"
#include "shell/widgets/MainDlg.h"
#include "core/RememberedPassword.h"
#include "core/SecretStore.h"
#include "core/SettingsStore.h"
#include "core/SoundPlayer.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class MemorySecretStore : public ISecretStore
{
public:
    void ReadSecret(const QString& name, ReadDone done) override
    {
        if (m_secrets.contains(name))
            done(Status::Ok, m_secrets.value(name));
        else
            done(Status::NotFound, QString());
    }
    void WriteSecret(const QString& name, const QString& secret, Done done) override
    {
        m_secrets.insert(name, secret);
        done(Status::Ok);
    }
    void DeleteSecret(const QString& name, Done done) override
    {
        m_secrets.remove(name);
        done(Status::Ok);
    }
    QHash<QString, QString> m_secrets;
};

class SilentSoundPlayer : public ISoundPlayer
{
public:
    void PlayFile(const QString& path) override { m_listPlayed.append(path); }
    void Beep() override { m_listPlayed.append(QStringLiteral("<beep>")); }
    QStringList m_listPlayed;
};

class RecordingBrowser : public IBrowserLauncher
{
public:
    bool OpenUrl(const QUrl& url) override
    {
        m_listOpened.append(url);
        return true;
    }
    QList<QUrl> m_listOpened;
};

// Runs action on the next modal window of type T once it is up (and outside the timer's own
// slot, so the action may open further modal windows).
template <class T> void WhenModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<T> target(w);
        QTimer::singleShot(0, qApp, [target, action] {
            if (target)
                action(target);
        });
    });
    timer->start();
}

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
        m_pMain = std::make_unique<CMainDlg>(
            MainDlgServices{*m_pSettings, m_sounds, m_browser, *m_pPassword});
        return *m_pMain;
    }
    CMainDlg& Main() { return *m_pMain; }
    CSettingsStore& Settings() { return *m_pSettings; }

    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_pSettings;
    MemorySecretStore m_keyring;
    std::unique_ptr<CRememberedPassword> m_pPassword;
    SilentSoundPlayer m_sounds;
    RecordingBrowser m_browser;
    std::unique_ptr<CMainDlg> m_pMain;
};
