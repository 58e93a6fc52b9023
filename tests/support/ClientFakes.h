/*
 * Lets client code run with no keyring, sound, browser, real clock or network: the objects here
 * hold their state in public fields, which a test sets beforehand as the script and reads
 * afterwards as the log. Callbacks of the secret store run inside the call that takes them, so no
 * event loop is needed. Posting to the session, singly, by command or as a batch, ends in
 * PostPacket, which keeps one ordered list of texts. Traffic the other way goes through Deliver,
 * which needs the code under test to have installed its handler first.
 */
#pragma once

// Recording fakes of the client's platform services and of the session as the areas see it,
// shared by the client's tests. Header only: the tests that use them link the client's core.

#include "Packet.h"
#include "core/BrowserLauncher.h"
#include "core/IdleSampler.h"
#include "core/SecretStore.h"
#include "core/SessionClock.h"
#include "core/SoundPlayer.h"
#include "prefs/PrefsUi.h"
#include "session/SessionLink.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// A packet in one line: "COMMAND TO param param ..." (numbers as digits).
inline QString PacketLine(const Packet& p)
{
    // Command and addressee are upper-cased so that tests need not care about their case, while
    // parameters keep theirs: "Msg" to "bob" with the string "Hi" and the long 5 gives "MSG BOB Hi
    // 5".
    QStringList words{p.m_strCommand.toUpper(), p.m_strTo.toUpper()};
    for (int i = 0; i < p.ParamCount(); ++i) {
        words << (p.m_listParams[i].m_strType == "long" ? QString::number(p.GetLongAtIndex(i))
                                                        : p.GetStringAtIndex(i));
    }
    // An empty parameter still takes its place, so it shows as an extra space.
    return words.join(u' ');
}

// A keyring that answers at once.
class MemorySecretStore : public ISecretStore
{
public:
    // The callback runs before this returns, so a caller must be ready for the answer before it
    // asks.
    void ReadSecret(const QString& name, ReadDone done) override
    {
        // Looking up the entry, not just its value, keeps a stored empty secret (Ok) apart from a
        // missing one (NotFound).
        const auto it = m_secrets.constFind(name);
        if (it == m_secrets.constEnd())
            done(Status::NotFound, QString());
        else
            done(Status::Ok, it.value());
    }
    void WriteSecret(const QString& name, const QString& secret, Done done) override
    {
        m_secrets.insert(name, secret);
        done(Status::Ok);
    }
    void DeleteSecret(const QString& name, Done done) override
    {
        // Deleting the same name twice reports Ok, then NotFound.
        done(m_secrets.remove(name) ? Status::Ok : Status::NotFound);
    }

    QHash<QString, QString> m_secrets;
};

class RecordingSoundPlayer : public ISoundPlayer
{
public:
    // Files and beeps share one list, so a test can check their order too.
    void PlayFile(const QString& path) override { m_listPlayed.append(path); }
    void Beep() override { m_listPlayed.append(QStringLiteral("beep")); }
    QStringList m_listPlayed;
};

class RecordingBrowser : public IBrowserLauncher
{
public:
    bool OpenUrl(const QUrl& url) override
    {
        m_listOpened << url.toString();
        return true;
    }
    QStringList m_listOpened;
};

class FakeIdleSampler : public IIdleSampler
{
public:
    IdleSample Sample() override
    {
        // The sample is taken before the flag is cleared, so a key press set by the test shows in
        // exactly one sample; the pointer stays where it was put.
        IdleSample s{m_ptPointer, m_bKey};
        m_bKey = false; // a press counts once
        return s;
    }
    QPoint m_ptPointer;
    bool m_bKey = false;
};

class FakeClock : public ISessionClock
{
public:
    // Time stands still until the test changes m_nNow; adding 60 lets a minute pass.
    qint64 NowSecs() const override { return m_nNow; }
    qint64 m_nNow = 1000000;
};

// The session as an area sees it: what is posted is kept as PacketLine texts, the wait dialog
// answers as told, the handlers installed can be run by the test.
class RecordingSessionLink : public ISessionLink
{
public:
    void PostPacket(const Packet& packet, int queueStatus = 1) override
    {
        // Both lists grow together: entry i of one belongs to entry i of the other. The text is
        // made at once, so the packet need not outlive the call.
        m_listSent << PacketLine(packet);
        m_listQueueStatus << queueStatus;
    }
    void PostCommand(const QString& to, const QString& command,
                     const QStringList& texts = {}) override
    {
        Packet packet;
        packet.AddHeader(to, command);
        for (const QString& text : texts)
            packet.AddStringParam(text);
        PostPacket(packet, 1);
    }
    bool PostBatch(std::vector<std::unique_ptr<Packet>> packets) override
    {
        // Ownership passes in and the packets are freed on return, so only their texts remain. The
        // pointers must not be null. An empty batch still counts as one wait.
        for (const auto& packet : packets)
            PostPacket(*packet, 1);
        return RunWaitDialog();
    }
    qint32 GetPref(LongPref pref) const override { return m_prefs.Get(pref); }
    QString GetPref(StringPref pref) const override { return m_prefs.Get(pref); }
    void SetPref(LongPref pref, qint32 value) override { m_prefs.Set(pref, value); }
    void SetPref(StringPref pref, const QString& value) override { m_prefs.Set(pref, value); }
    void SetCommandHandler(Command command, CommandHandler handler) override
    {
        // The command's value is the index, so a second handler for the same command replaces the
        // first.
        m_handlers[std::size_t(command)] = std::move(handler);
    }
    // Runs the installed handler of the packet's word, as the session's dispatcher would.
    bool Deliver(const Packet& packet)
    {
        // False means that the word is unknown or has no handler; otherwise the handler has
        // finished by the time this returns.
        const auto command = CommandTable::Find(packet.m_strCommand.toUpper());
        if (!command || !m_handlers[std::size_t(*command)])
            return false;
        m_handlers[std::size_t(*command)](packet);
        return true;
    }
    QString UserEmail() const override { return m_strEmail; }
    QString OwnNickname() const override { return m_strNickname; }
    QString OwnPersonalMessage() const override { return m_strPersonalMessage; }
    QString OwnAwayMessage() const override { return m_profile.m_strAwayMessage; }
    const CUserProfile& OwnProfile() const override { return m_profile; }
    void SetOwnProfile(const CUserProfile& profile) override
    {
        // Nickname and personal message have fields of their own, which must follow the profile
        // here. Setting those fields directly leaves m_profile as it was.
        m_profile = profile;
        m_strNickname = profile.m_strNickname;
        m_strPersonalMessage = profile.m_strPersonalMessage;
    }
    bool IsSignedOn() const override { return m_bSignedOn; }
    // During a reconnection the user still counts as signed on but not as connected.
    bool IsConnected() const override { return m_bSignedOn && !m_bReconnecting; }
    bool IsReconnecting() const override { return m_bReconnecting; }
    const CUserProfile& LastInfo() const override { return m_lastInfo; }
    bool RunWaitDialog() override
    {
        // Returns at once with the answer set beforehand; true unless the test says otherwise.
        ++m_nWaits;
        return m_bWaitAnswered;
    }
    void CloseWaitDialog() override { ++m_nWaitsClosed; }
    void AskSignOn() override { ++m_nSignOnAsked; }
    void RestartKeepAlive() override { ++m_nKeepAliveRestarts; }
    const ServerAddress& FixedServer() const override { return m_fixedServer; }
    CSessionEvents& Events() override { return m_events; }

    QString m_strEmail = QStringLiteral("me@example.com");
    QString m_strNickname = QStringLiteral("Me");
    QString m_strPersonalMessage;
    bool m_bSignedOn = true;
    bool m_bReconnecting = false;
    bool m_bWaitAnswered = true;
    int m_nWaits = 0;
    int m_nWaitsClosed = 0;
    int m_nSignOnAsked = 0;
    int m_nKeepAliveRestarts = 0;
    ServerAddress m_fixedServer;
    CUserProfile m_profile;
    CUserProfile m_lastInfo;
    CSessionPrefs m_prefs;
    QStringList m_listSent;
    QList<int> m_listQueueStatus;
    std::array<CommandHandler, kCommandCount> m_handlers;
    CSessionEvents m_events;
};

// The preferences' screen: the sheet runs as the test says (by default: Cancel, nothing built).
class RecordingPrefsUi : public IPrefsUi
{
public:
    PrefPackets RunPrefSheet(CPrefsController& prefs) override
    {
        ++m_nSheetsRun;
        // The run is counted even with no function set. A function that is set gets the live
        // controller and can change preferences as a user would.
        return m_fnSheet ? m_fnSheet(prefs) : PrefPackets();
    }
    MainWindowLook CurrentMainWindowLook() const override { return m_look; }
    void SetAdvertisingProxy(const PrefsRules::AdvertisingProxy& proxy) override
    {
        m_listProxies.append(proxy);
    }

    std::function<PrefPackets(CPrefsController&)> m_fnSheet;
    int m_nSheetsRun = 0;
    MainWindowLook m_look{QStringLiteral("Arial"), 10, false};
    QList<PrefsRules::AdvertisingProxy> m_listProxies;
};
