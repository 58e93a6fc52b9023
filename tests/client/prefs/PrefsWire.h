#pragma once

// A signed-on session against a fake server that, like qvserverd, answers every edit with
// NEXTPREF; the preferences controller over it, and a sheet that runs offscreen as the test
// drives it. What reaches the server is logged one packet a line.

#include "FakeServer.h"
#include "SessionFixture.h"

#include "prefs/PrefsController.h"
#include "prefs/widgets/PrefSheet.h"
#include "session/EditAcks.h"

#include <QPushButton>
#include <QtTest>

#include <functional>

struct PrefsWire
{
    static inline const QString kAnn = QStringLiteral("ann@example.com");
    static inline const QString kBob = QStringLiteral("bob@example.com");

    PrefsWire()
    {
        if (server.Listen())
            h.UseServer(server.Host(), server.Port(), kAnn, QStringLiteral("secret"));
        QObject::connect(&server, &FakeServer::packetReceived, &server, [this](int index) {
            const Packet& p = *server.PacketAt(index);
            if (p.m_strCommand.toUpper() != QStringLiteral("PING"))
                m_listLog.append(PacketLine(p));
            if (CEditAcks::IsAcknowledgedEdit(p.m_strCommand))
                server.Send(ServerPacket(QStringLiteral("NEXTPREF")).Get());
        });
    }

    void Reply(const ServerPacket& p) { server.Send(p.Get()); }
    bool WaitFor(const QString& command)
    {
        return server.WaitForCommand(command, m_nSeen) != nullptr &&
               (m_nSeen = server.PacketCount(), true);
    }

    // The sign-on chain up to the offline messages; eve is blocked, bob in "Friends".
    bool SignOn()
    {
        if (!h.Session().SignOn(1, QString()) || !WaitFor(QStringLiteral("NETANNOUNCE")))
            return false;
        Reply(ServerPacket(QStringLiteral("ACCEPT")));
        if (!WaitFor(QStringLiteral("REQUESTUSERINFO")))
            return false;
        Reply(ServerPacket(QStringLiteral("USERINFO"))
                  .Str(kAnn)
                  .Str(QStringLiteral("Annie"))
                  .Str(QString())
                  .Str(QStringLiteral("gone fishing"))
                  .Str(QStringLiteral("hello")));
        if (!WaitFor(QStringLiteral("REQUESTLONGPREFS")))
            return false;
        Reply(ServerPacket(QStringLiteral("LONGPREFS")));
        if (!WaitFor(QStringLiteral("REQUESTSTRINGPREFS")))
            return false;
        Reply(ServerPacket(QStringLiteral("STRINGPREFS")));
        if (!WaitFor(QStringLiteral("REQUESTBLOCKLIST")))
            return false;
        Reply(ServerPacket(QStringLiteral("BLOCKLIST")).Str(QStringLiteral("eve@example.com")));
        if (!WaitFor(QStringLiteral("REQUESTGROUPNAMES")))
            return false;
        Reply(ServerPacket(QStringLiteral("GROUPNAMES")).Str(QStringLiteral("Friends")).Long(1));
        if (!WaitFor(QStringLiteral("REQUESTGROUP")))
            return false;
        Reply(ServerPacket(QStringLiteral("GROUP"))
                  .Str(QStringLiteral("Friends"))
                  .Str(kBob)
                  .Str(QStringLiteral("Bob")));
        if (!WaitFor(QStringLiteral("REQUESTLOGGEDON")))
            return false;
        Reply(ServerPacket(QStringLiteral("LOGGEDON")).Str(kBob));
        if (!WaitFor(QStringLiteral("REQUESTOFFLINEMESSAGES")))
            return false;
        m_listLog.clear();
        return true;
    }

    // Opens the preferences; the sheet comes up offscreen on its first page, shows the pages
    // given in that order, lets edit change them, and ends with OK (or Cancel).
    void RunSheet(const QList<PrefsRules::PrefPage>& show,
                  const std::function<void(CPrefSheet&)>& edit = {}, bool ok = true)
    {
        ui.m_fnSheet = [&](CPrefsController& c) {
            CPrefSheet sheet(c);
            sheet.show();
            for (PrefsRules::PrefPage page : show)
                sheet.ShowPage(page);
            if (edit)
                edit(sheet);
            if (ok)
                sheet.OkButton()->click();
            else
                sheet.reject();
            return sheet.TakePackets();
        };
        prefs.OpenPreferences();
    }

    // What the server got since the sign-on, once the batch has ended with REQUESTLOGGEDON.
    QStringList LogThroughRequestLoggedOn()
    {
        const bool ended = QTest::qWaitFor(
            [this] {
                return !m_listLog.isEmpty() &&
                       m_listLog.last().startsWith(QStringLiteral("REQUESTLOGGEDON"));
            },
            10000);
        if (!ended)
            qWarning() << "no REQUESTLOGGEDON after" << m_listLog;
        return m_listLog;
    }

    FakeServer server;
    SessionHarness h;
    RecordingPrefsUi ui;
    CPrefsController prefs{{h.Session(), h.m_contacts, *h.m_pSettings, h.m_sounds, ui}};
    QStringList m_listLog;
    int m_nSeen = 0;
};
