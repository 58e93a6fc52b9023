#pragma once

// Recording fakes for everything the session reaches outside itself, and a harness that puts a
// session together with them, a contact list and a settings store in a temporary folder.

#include "ClientFakes.h"

#include "contacts/ContactList.h"
#include "core/IdleSampler.h"
#include "core/SessionClock.h"
#include "session/SessionUi.h"
#include "session/SessionWnd.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"
#include "core/SoundPlayer.h"

#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Packet;

struct StatusRecord
{
    QString text;
    bool scroll = false;
    int revertMs = 0;
};

class RecordingUi : public ISessionUi
{
public:
    void SetStatus(const QString& text, bool scroll, int revertMs) override;
    void ShowMessage(const QString& text) override;
    std::optional<LoginAnswer> AskLogin(const LoginRequest& request) override;
    void ShowMainWindow() override { ++m_nMainWindowShown; }
    bool RunWaitDialog() override;
    void CloseWaitDialog() override;
    void SetTrayIcon(TrayIcon icon, const QString& toolTip) override;
    void SetStatusEntries(const QList<StatusEntry>& entries, StatusEntry selected) override;
    void SelectStatusEntry(StatusEntry entry) override { m_selected = entry; }
    void FocusConferenceButton() override { ++m_nConferenceFocus; }
    void SetAwayButton(bool away) override { m_bAwayButton = away; }
    void EnableSignedOnMenus(bool enabled) override { m_bMenusEnabled = enabled; }
    void CheckPopupMessages(bool checked) override { m_bPopupChecked = checked; }
    void SetAlwaysOnTop(bool onTop) override { m_bOnTop = onTop; }
    void SetContactListFont(const QString& family, int pointSize) override;
    void CloseWindow(SessionWindow window) override { m_listClosed.append(window); }

    QStringList StatusTexts() const;

    QList<StatusRecord> m_listStatus;
    QStringList m_listMessages;
    // When set, a box runs a modal loop as the real ones do: this runs inside it, from the
    // loop, and the user closes the box when it returns.
    std::function<void(const QString& text)> m_fnWhileBoxOpen;
    QList<LoginRequest> m_listLoginRequests;
    QList<LoginAnswer> m_listLoginAnswers; // none left, or an empty address: the user cancels
    int m_nMainWindowShown = 0;
    int m_nWaitDialogsRun = 0;
    int m_nWaitDialogsClosed = 0;
    bool m_bWaitDialogOpen = false;
    QEventLoop* m_pWaitLoop = nullptr;
    QList<TrayIcon> m_listTrayIcons;
    QString m_strToolTip;
    QList<StatusEntry> m_listEntries;
    std::optional<StatusEntry> m_selected;
    int m_nConferenceFocus = 0;
    bool m_bAwayButton = false;
    bool m_bMenusEnabled = false;
    bool m_bPopupChecked = true;
    bool m_bOnTop = false;
    QString m_strFont;
    int m_nFontSize = 0;
    QList<SessionWindow> m_listClosed;
};

// A session with fakes around it. Timers that tests drive by hand get long periods.
class SessionHarness
{
public:
    static CSessionWnd::Timings ManualTimings();

    explicit SessionHarness(const CSessionWnd::Timings& timings = ManualTimings());
    ~SessionHarness();

    // Sign-on settings pointing at a server on this machine, with automatic sign-on.
    void UseServer(const QString& host, quint16 port,
                   const QString& email = QStringLiteral("ann@example.com"),
                   const QString& password = QStringLiteral("secret"));

    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_pSettings;
    RecordingUi m_ui;
    MemorySecretStore m_secrets;
    CRememberedPassword m_password{m_secrets};
    RecordingSoundPlayer m_sounds;
    FakeIdleSampler m_sampler;
    FakeClock m_clock;
    CContactList m_contacts;
    std::unique_ptr<CSessionWnd> m_pSession;

    CSessionWnd& Session() { return *m_pSession; }
    QString RememberedPassword() const
    {
        return m_secrets.m_secrets.value(QLatin1String(CRememberedPassword::kName));
    }
};

// A packet as the server would send it.
class ServerPacket
{
public:
    explicit ServerPacket(const QString& command, const QString& from = QStringLiteral("SERVER"));
    ServerPacket& Str(const QString& text);
    ServerPacket& Long(qint32 value);
    const Packet& Get() const { return *m_pPacket; }
    std::unique_ptr<Packet> Take() { return std::move(m_pPacket); }

private:
    std::unique_ptr<Packet> m_pPacket;
};

// The string parameters of a packet, in order.
QStringList StringParams(const Packet& packet);
