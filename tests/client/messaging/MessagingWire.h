#pragma once

// A signed-on session against the fake server with the messaging controller installed and a
// recording stand-in for the messaging windows. Incoming commands are dispatched directly;
// what the client sends is read from the fake server.

#include "FakeServer.h"
#include "MessagingFixtures.h"
#include "SessionFixture.h"

#include "messaging/MessagingController.h"

#include <QSet>
#include <QtTest>

#include <memory>
#include <vector>

class RecordingMessagingUi : public IMessagingUi
{
public:
    void ShowMessageWindow(const MessageWindowData& data) override { m_listWindows.append(data); }
    int MessageWindowCount() const override { return m_nOpenWindows; }
    void NoteHeldMessage(const QString& email) override { m_setTray.insert(email); }
    void ClearHeldMessage(const QString& email) override { m_setTray.remove(email); }
    void OpenLogWindow(std::unique_ptr<CLogController> log) override
    {
        CLogController* p = log.get();
        m_listLogs.push_back(std::move(log));
        if (m_bShowLogs)
            p->Shown();
    }
    void RaiseLogWindow(CLogController& log) override { m_listRaised.append(&log); }
    void CloseLogWindow(CLogController& log) override
    {
        m_listClosed.append(log.Key());
        std::erase_if(m_listLogs, [&](const auto& p) { return p.get() == &log; });
    }

    QList<MessageWindowData> m_listWindows;
    int m_nOpenWindows = 0; // what the screen says is open
    QSet<QString> m_setTray;
    std::vector<std::unique_ptr<CLogController>> m_listLogs;
    QList<CLogController*> m_listRaised;
    QStringList m_listClosed;
    bool m_bShowLogs = true;
};

// A session signed on to the fake server, with bob (online) and carol (offline) in
// "Friends".
struct SignedOnSession
{
    static inline const QString kAnn = QStringLiteral("ann@example.com");
    static inline const QString kBob = QStringLiteral("bob@example.com");
    static inline const QString kCarol = QStringLiteral("carol@example.com");

    SignedOnSession()
    {
        if (server.Listen())
            h.UseServer(server.Host(), server.Port(), kAnn, QStringLiteral("secret"));
    }

    // Signs on up to ACCEPT and adds bob (online) and carol (offline) to "Friends".
    bool SignOn()
    {
        if (!h.Session().SignOn(1, QString()) ||
            !server.WaitForCommand(QStringLiteral("NETANNOUNCE")))
            return false;
        server.Send(ServerPacket(QStringLiteral("ACCEPT")).Get());
        if (!server.WaitForCommand(QStringLiteral("REQUESTUSERINFO")))
            return false;
        h.m_contacts.AddGroup(QStringLiteral("Friends"), true);
        h.m_contacts.AddContact(QStringLiteral("Friends"), kBob, QStringLiteral("Bob"));
        h.m_contacts.AddContact(QStringLiteral("Friends"), kCarol, QStringLiteral("Carol"));
        h.m_contacts.SetContactOnline(kBob, false);
        m_nSeen = server.PacketCount();
        return true;
    }

    // An incoming command from a user to ann.
    static std::unique_ptr<Packet> FromUser(const QString& command, const QString& from,
                                            const QStringList& texts = {})
    {
        auto p = std::make_unique<Packet>();
        p->AddHeader(kAnn, command, from);
        for (const QString& text : texts)
            p->AddStringParam(text);
        return p;
    }
    static std::unique_ptr<Packet> Message(const QString& from, const QString& id,
                                           const QString& text)
    {
        return MessagingFixtures::StoredMessage(from, kAnn, id, text);
    }
    void Dispatch(std::unique_ptr<Packet> p) { h.Session().Dispatch(std::move(p)); }

    // The packets sent since the last call, described; waits until at least count arrived.
    QStringList Sent(int count)
    {
        server.WaitForPacketCount(m_nSeen + count);
        QStringList out;
        for (; m_nSeen < server.PacketCount(); ++m_nSeen) {
            const Packet* p = server.PacketAt(m_nSeen);
            if (p->m_strCommand.toUpper() == QStringLiteral("PING"))
                continue;
            QString text = MessagingFixtures::Describe(*p);
            const qsizetype end = text.indexOf(QLatin1Char(' '));
            out << text.left(end).toUpper() + text.mid(end);
        }
        return out;
    }

    const ContactEntry& EntryOf(const QString& email) const
    {
        return *h.m_contacts.EntriesOf(email).first();
    }

    SessionHarness h;
    FakeServer server;
    int m_nSeen = 0;
};

// The controller over the recording windows.
struct MessagingWire : SignedOnSession
{
    RecordingMessagingUi ui;
    QDateTime m_now = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
    CMessagingController controller{{h.Session(), h.m_contacts, h.m_ui, ui, h.m_sounds,
                                     *h.m_pSettings, [this] { return m_now; }, QTimeZone::utc()}};
};
