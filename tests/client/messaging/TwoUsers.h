#pragma once

// Two users of the messaging windows against the real qvserverd, for the end-to-end test and
// the delivery benchmark: each an account whose group "Friends" holds the other, a session
// with recording fakes around it, and its messaging windows (offscreen).

#include "ServerProcess.h"
#include "ServerTestClient.h"
#include "SessionFixture.h"

#include "Packet.h"
#include "messaging/widgets/MessageDlg.h"
#include "messaging/widgets/MessagingWindows.h"
#include "core/BrowserLauncher.h"

#include <QApplication>
#include <QtTest>

namespace TwoUsers {

const QString kPassword = QStringLiteral("pass word 1");
constexpr int kWaitMs = 30000;

// One user: an account whose group "Friends" holds the other, a session and its windows.
struct Person
{
    explicit Person(const QString& address) : email(address)
    {
        windows.Attach(controller, h.Session());
    }

    // Registers the account and puts the contact in its group "Friends".
    bool Register(const ServerProcess& server, const QString& contact) const
    {
        ServerTestClient client(email);
        if (!client.connectTo(server.port()) ||
            client.registerUser(email.section(u'@', 0, 0), kPassword) != QLatin1String("OK") ||
            !client.signOn(kPassword))
            return false;
        Packet group;
        group.AddHeader(QStringLiteral("SERVER"), QStringLiteral("ADDGROUPS"), email);
        group.AddStringParam(QStringLiteral("Friends"));
        group.AddLongParam(1);
        client.send(group);
        client.send(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"),
                    {contact, contact.section(u'@', 0, 0), QStringLiteral("Friends")});
        return client.waitFor(QStringLiteral("NEXTPREF")) &&
               client.waitFor(QStringLiteral("NEXTPREF"));
    }

    // Signs on and waits until the sign-on chain has run to its end.
    bool SignOn(const ServerProcess& server)
    {
        h.UseServer(server.host(), server.port(), email, kPassword);
        if (!h.Session().SignOn(1, QString()))
            return false;
        return QTest::qWaitFor(
            [this] {
                return !h.m_ui.m_listStatus.isEmpty() && h.m_ui.m_listStatus.last().text == email;
            },
            kWaitMs);
    }

    const ContactEntry* EntryOf(const QString& other) const
    {
        const auto entries = h.m_contacts.EntriesOf(other);
        return entries.isEmpty() ? nullptr : entries.first();
    }

    // The visible message windows of this user from a sender.
    QList<CMessageDlg*> MessageWindowsFrom(const QString& sender) const
    {
        QList<CMessageDlg*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<CMessageDlg*>(w);
            if (dlg && dlg->isVisible() && dlg->Data().m_strSender == sender)
                found << dlg;
        }
        return found;
    }

    QString email;
    SessionHarness h{SessionHarness::ManualTimings()};
    RecordingBrowser browser;
    CMessagingWindows windows{{*h.m_pSettings, browser}};
    CMessagingController controller{
        {h.Session(), h.m_contacts, h.m_ui, windows, h.m_sounds, *h.m_pSettings}};
    QStringList tray; // senders the tray blinks for
};

} // namespace TwoUsers
