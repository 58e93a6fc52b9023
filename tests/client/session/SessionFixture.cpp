/*
 * Stands in for the user and the server around a session under test. RecordingUi stores what the
 * session shows and answers its questions from a queue the test fills; message boxes and the wait
 * dialog can run nested event loops, so commands go on arriving while they are open.
 * SessionHarness builds the session on top of these fakes, and UseServer fills in its sign-on
 * settings, so it has to run before SignOn. ServerPacket builds a packet by chained calls and
 * hands it over through Take.
 */
#include "SessionFixture.h"

#include "Packet.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// Ends a wait that nobody closes, so a lost answer makes RunWaitDialog return false after 20
// seconds instead of hanging the test run.
constexpr int kWaitDialogLimitMs = 20000;

} // namespace

// --- RecordingUi -----------------------------------------------------------------------------

void RecordingUi::SetStatus(const QString& text, bool scroll, int revertMs)
{
    m_listStatus.append({text, scroll, revertMs});
}

void RecordingUi::ShowMessage(const QString& text)
{
    m_listMessages.append(text);
    if (!m_fnWhileBoxOpen)
        return;
    QEventLoop loop;
    // The zero timer fires once the loop is running. Calling the hook and quit() before exec()
    // would not end the loop, because a quit before exec has no effect.
    QTimer::singleShot(0, &loop, [this, &loop, text] {
        m_fnWhileBoxOpen(text);
        loop.quit();
    });
    loop.exec();
}

std::optional<LoginAnswer> RecordingUi::AskLogin(const LoginRequest& request)
{
    // Recorded before the answer is looked up, so a request the user cancels can be counted too.
    m_listLoginRequests.append(request);
    if (m_listLoginAnswers.isEmpty())
        return std::nullopt;
    // Answers are used up in order. One with an empty address is taken as well and cancels just
    // this request.
    const LoginAnswer answer = m_listLoginAnswers.takeFirst();
    if (answer.email.isEmpty())
        return std::nullopt;
    return answer;
}

bool RecordingUi::RunWaitDialog()
{
    // Modal like the real dialog: commands keep flowing until CloseWaitDialog ends it.
    ++m_nWaitDialogsRun;
    m_bWaitDialogOpen = true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kWaitDialogLimitMs);
    // Points at a local loop, so it is valid only while exec() runs and is cleared straight after.
    // A later CloseWaitDialog then finds null and leaves the dead loop alone.
    m_pWaitLoop = &loop;
    loop.exec();
    m_pWaitLoop = nullptr;
    // Both ways out quit the loop, but only CloseWaitDialog clears the flag; after the time limit
    // it is still set.
    const bool closed = !m_bWaitDialogOpen;
    m_bWaitDialogOpen = false;
    return closed;
}

void RecordingUi::CloseWaitDialog()
{
    // Counted even when no dialog is open, so tests can see that an answer would have ended a
    // wait.
    ++m_nWaitDialogsClosed;
    m_bWaitDialogOpen = false;
    if (m_pWaitLoop)
        m_pWaitLoop->quit();
}

void RecordingUi::SetTrayIcon(TrayIcon icon, const QString& toolTip)
{
    m_listTrayIcons.append(icon);
    m_strToolTip = toolTip;
}

void RecordingUi::SetStatusEntries(const QList<StatusEntry>& entries, StatusEntry selected)
{
    m_listEntries = entries;
    m_selected = selected;
}

void RecordingUi::SetContactListFont(const QString& family, int pointSize)
{
    m_strFont = family;
    m_nFontSize = pointSize;
}

QStringList RecordingUi::StatusTexts() const
{
    QStringList texts;
    for (const StatusRecord& record : m_listStatus)
        texts.append(record.text);
    return texts;
}

// --- SessionHarness --------------------------------------------------------------------------

CSessionWnd::Timings SessionHarness::ManualTimings()
{
    CSessionWnd::Timings t;
    // Tests call the tick slots themselves; the timers only say whether they run and how often.
    t.idleSampleMs = 3600 * 1000;
    t.reconnectDelayMs = 3600 * 1000;
    return t;
}

SessionHarness::SessionHarness(const CSessionWnd::Timings& timings)
{
    m_pSettings =
        std::make_unique<CSettingsStore>(m_dir.filePath(QStringLiteral("quorvantis.ini")));
    m_pSession = std::make_unique<CSessionWnd>(
        SessionServices{m_ui, m_contacts, *m_pSettings, m_password, m_sounds, m_sampler, m_clock},
        timings);
}

SessionHarness::~SessionHarness()
{
    // The session goes first, while the fakes and settings it was given still exist.
    m_pSession.reset();
}

void SessionHarness::UseServer(const QString& host, quint16 port, const QString& email,
                               const QString& password)
{
    m_pSettings->Set(SettingKey::UsePublic, 0);
    m_pSettings->Set(SettingKey::DefaultServer, host);
    m_pSettings->Set(SettingKey::DefaultServerPort, int(port));
    m_pSettings->Set(SettingKey::AutoLogon, 1);
    m_pSettings->Set(SettingKey::AutoEmail, email);
    // The password goes to the secret store, not to the settings file with the rest.
    m_secrets.m_secrets.insert(QLatin1String(CRememberedPassword::kName), password);
}

// --- ServerPacket ----------------------------------------------------------------------------

ServerPacket::ServerPacket(const QString& command, const QString& from)
    : m_pPacket(std::make_unique<Packet>())
{
    // The header goes in before any parameter; Str and Long then append in the order they are
    // called.
    m_pPacket->AddHeader(QStringLiteral("client"), command, from);
}

ServerPacket& ServerPacket::Str(const QString& text)
{
    m_pPacket->AddStringParam(text);
    return *this;
}

ServerPacket& ServerPacket::Long(qint32 value)
{
    m_pPacket->AddLongParam(value);
    return *this;
}

QStringList StringParams(const Packet& packet)
{
    QStringList texts;
    for (int i = 0; i < packet.ParamCount(); ++i)
        texts.append(packet.GetStringAtIndex(i));
    return texts;
}
