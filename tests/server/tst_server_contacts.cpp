// The contact list kept on the server, presence to watchers, hiding and blocking.

#include "ServerTestBase.h"

namespace {
// Commands meant for the server itself go to this name; packets meant for another user carry that
// user's address instead.
const QString kServer = QStringLiteral("SERVER");
}

// All tests share one running server, so each works with users of its own. Where a test says that
// a packet did not come, it first waits for something the server sends later, such as the answer
// to a round trip; without that wait the check could pass merely because the packet was still on
// its way. A packet taken by waitFor or next is gone from what has and countOf look at.
class TestServerContacts : public ServerTestBase
{
    Q_OBJECT
private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so they may rely on the
    // server being up.
    void initTestCase() { QVERIFY(startServer()); }

    void editsAreAnsweredByNextPref()
    {
        auto a = user("editor");
        QVERIFY(a);
        const QStringList none;
        // The order matters, since later edits work on what earlier ones made: the groups come
        // first, then the names, given as address, name and group. Bob becomes Robert, Carol is
        // removed again, and "friends" goes while "Friends" stays. The edits without parameters
        // change nothing but must be answered too, or a client waiting for its turn would hang.
        const QList<QPair<QString, QStringList>> edits = {
            {"ADDGROUPS", {"Work", "1", "friends", "1", "Friends", "1"}},
            {"ADDNAMES",
             {"Bob@Example.org", "Bobby", "Work", "carol@example.org", "Carol", "Work",
              "dave@example.org", "Dave", "Friends"}},
            {"CHANGENAMES", {"bob@example.org", "Robert", "Work"}},
            {"DELETENAMES", {"carol@example.org", "Work"}},
            {"DELETEGROUPS", {"friends"}},
            {"ADDGROUPS", none},
            {"ADDNAMES", none},
            {"CHANGENAMES", none},
            {"DELETENAMES", none},
            {"DELETEGROUPS", none},
        };
        for (const auto& edit : edits) {
            Packet p;
            p.AddHeader(kServer, edit.first, a->email());
            // ADDGROUPS carries a long expanded flag after each name.
            for (int i = 0; i < edit.second.size(); ++i) {
                // The odd places hold the flags: in "Work", "1" the first goes out as a string and
                // the second as a number.
                if (edit.first == QLatin1String("ADDGROUPS") && i % 2 == 1)
                    p.AddLongParam(edit.second[i].toInt());
                else
                    p.AddStringParam(edit.second[i]);
            }
            a->send(p);
            // Takes the very next packet, whatever it is, so an extra packet ahead of the answer
            // would fail the test.
            const auto reply = a->next();
            QVERIFY2(reply, qPrintable(edit.first));
            // The comparison is exact and expects lower case, although waitFor is given its
            // commands in upper case.
            QVERIFY2(reply->m_strCommand == QLatin1String("nextpref"),
                     qPrintable(edit.first + QLatin1Char(' ') + reply->m_strCommand +
                                QLatin1Char(' ') + reply->GetStringAtIndex(0)));
        }
        // Nothing is waited for after this packet. The group list requested next on the same
        // connection shows whether it took effect.
        Packet vis;
        vis.AddHeader(kServer, QStringLiteral("SETGROUPVISIBILITY"), a->email());
        vis.AddStringParam(QStringLiteral("Work"));
        vis.AddLongParam(0);
        a->send(vis);

        a->send(kServer, QStringLiteral("REQUESTGROUPNAMES"));
        auto names = a->waitFor(QStringLiteral("GROUPNAMES"));
        QVERIFY(names);
        // "friends" went, "Friends" (another name: case counts) stayed; Work is collapsed.
        QCOMPARE(names->ParamCount(), 4);
        // Each group takes two places, its name and its flag, so four parameters mean two groups.
        // Friends is expected first although Work was added first.
        QCOMPARE(names->GetStringAtIndex(0), QStringLiteral("Friends"));
        QCOMPARE(names->GetLongAtIndex(1), 1);
        QCOMPARE(names->GetStringAtIndex(2), QStringLiteral("Work"));
        QCOMPARE(names->GetLongAtIndex(3), 0);

        // Requests are answered in order, also for a group that does not exist.
        for (const char* g : {"Work", "Nothing", "Friends"})
            a->send(kServer, QStringLiteral("REQUESTGROUP"), {QString::fromLatin1(g)});
        const QList<QStringList> expected = {
            {"Work", "bob@example.org", "Robert"},
            {"Nothing"},
            {"Friends", "dave@example.org", "Dave"},
        };
        for (const QStringList& want : expected) {
            const auto group = a->next();
            QVERIFY(group);
            QCOMPARE(group->m_strCommand, QStringLiteral("group"));
            QCOMPARE(ServerTestClient::strings(*group), want);
        }
    }

    void presenceReachesWatchersOnly()
    {
        auto watcher = user("w");
        auto stranger = user("s");
        QVERIFY(watcher && stranger);
        // This user is registered by hand and not yet signed on, so the watcher can have the
        // contact on its list before the first sign-on happens.
        const QString email = freshEmail("p");
        ServerTestClient p(email);
        QVERIFY(p.connectTo(m_server.port()));
        QCOMPARE(p.registerUser(QStringLiteral("P"), password()), QStringLiteral("OK"));
        QVERIFY(addContact(*watcher, p));

        QVERIFY(p.signOn(password()));
        auto login = watcher->waitFor(QStringLiteral("LOGIN"));
        QVERIFY(login);
        QCOMPARE(login->m_strFrom, email);

        p.send(kServer, QStringLiteral("AWAY"), {QStringLiteral("Out to lunch")});
        auto away = watcher->waitFor(QStringLiteral("AWAY"));
        QVERIFY(away);
        QCOMPARE(away->m_strFrom, email);
        QCOMPARE(away->GetStringAtIndex(0), QStringLiteral("Out to lunch"));

        // A watcher asking who is online hears about the away state as well.
        watcher->send(kServer, QStringLiteral("REQUESTLOGGEDON"), {email});
        auto on = watcher->waitFor(QStringLiteral("LOGGEDON"));
        QVERIFY(on);
        QCOMPARE(ServerTestClient::strings(*on), QStringList{email});
        // The earlier AWAY was already taken above, so this must be a second one, sent because of
        // the question.
        QVERIFY(watcher->waitFor(QStringLiteral("AWAY")));

        p.send(kServer, QStringLiteral("BACK"));
        QVERIFY(watcher->waitFor(QStringLiteral("BACK")));
        // To a watcher, hiding looks the same as signing off: a LOGOFF comes, and asking who is
        // online gives an empty list.
        p.send(kServer, QStringLiteral("HIDE"));
        QVERIFY(watcher->waitFor(QStringLiteral("LOGOFF")));
        watcher->send(kServer, QStringLiteral("REQUESTLOGGEDON"), {email});
        on = watcher->waitFor(QStringLiteral("LOGGEDON"));
        QVERIFY(on);
        QCOMPARE(on->ParamCount(), 0);
        // The away state set while hidden is kept back. The watcher gets it only after UNHIDE,
        // following the LOGIN.
        p.send(kServer, QStringLiteral("AWAY"), {QStringLiteral("hidden away")});
        p.send(kServer, QStringLiteral("UNHIDE"));
        QVERIFY(watcher->waitFor(QStringLiteral("LOGIN")));
        QVERIFY(watcher->waitFor(QStringLiteral("AWAY")));

        p.send(kServer, QStringLiteral("LOGOFF"));
        QVERIFY(watcher->waitFor(QStringLiteral("LOGOFF")));
        QVERIFY(p.signOn(password()));
        QVERIFY(watcher->waitFor(QStringLiteral("LOGIN")));
        // A connection that simply closes, with no LOGOFF sent, must be reported to watchers in
        // the same way.
        p.close();
        QVERIFY(watcher->waitFor(QStringLiteral("LOGOFF")));

        // Once this is answered, any presence sent to the stranger by mistake would have arrived
        // before it.
        QVERIFY(stranger->roundTrip());
        for (const char* word : {"LOGIN", "LOGOFF", "AWAY", "BACK"})
            QVERIFY2(!stranger->has(QString::fromLatin1(word)), word);
    }

    // A new sign-on of an away user (the old session gets KILL) starts present: watchers must
    // hear BACK, whether it came as NETANNOUNCE or as RECONNECT over a socket the server still
    // holds.
    void newSignOnOfAwayUserTellsWatchers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("sign-on") << "NETANNOUNCE";
        QTest::newRow("reconnection") << "RECONNECT";
    }
    void newSignOnOfAwayUserTellsWatchers()
    {
        QFETCH(QString, command);
        auto watcher = user("aw");
        auto first = user("aa");
        QVERIFY(watcher && first);
        QVERIFY(addContact(*watcher, *first));
        first->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("gone fishing")});
        QVERIFY(watcher->waitFor(QStringLiteral("AWAY")));

        // Signs on with the first client's address while that client is still connected, so the
        // server has to replace a live session.
        ServerTestClient second(first->email());
        QVERIFY(second.connectTo(m_server.port()));
        second.send(kServer, command, {password()});
        QVERIFY(first->waitFor(QStringLiteral("KILL")));
        const auto back = watcher->waitFor(QStringLiteral("BACK"));
        QVERIFY(back);
        QCOMPARE(back->m_strFrom, first->email());
        // The user stays online throughout the change of sessions, so the end of the old one must
        // not show as a sign-off.
        QVERIFY(!watcher->has(QStringLiteral("LOGOFF")));
        // Once present, going away again is shown as usual.
        second.send(kServer, QStringLiteral("AWAY"), {QStringLiteral("again")});
        QVERIFY(watcher->waitFor(QStringLiteral("AWAY")));
    }

    void reconnectShowsAwayContactsAsAway()
    {
        auto contact = user("ra");
        auto present = user("rp");
        auto r = user("rr");
        QVERIFY(contact && present && r);
        contact->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("in a meeting")});
        // The away notice and the later RECONNECT travel on different connections, which have no
        // order between them. Waiting here makes sure the server has handled the first before the
        // second is sent.
        QVERIFY(contact->roundTrip());
        r->close();

        ServerTestClient again(r->email());
        QVERIFY(again.connectTo(m_server.port()));
        // After the password come the contacts to ask about. Both are online, so both are expected
        // in LOGGEDON, in the order given here.
        again.send(kServer, QStringLiteral("RECONNECT"),
                   {password(), contact->email(), present->email()});
        const auto on = again.waitFor(QStringLiteral("LOGGEDON"));
        QVERIFY(on);
        QCOMPARE(ServerTestClient::strings(*on), (QStringList{contact->email(), present->email()}));
        // The away notice must follow LOGGEDON directly, with nothing in between.
        const auto away = again.next();
        QVERIFY(away);
        QCOMPARE(away->m_strCommand.toUpper(), QStringLiteral("AWAY"));
        QCOMPARE(away->m_strFrom, contact->email());
        QCOMPARE(away->GetStringAtIndex(0), QStringLiteral("in a meeting"));
        QVERIFY(again.roundTrip());
        // The one AWAY expected was taken by next above, so any left now would be one too many.
        QCOMPARE(again.countOf(QStringLiteral("AWAY")), 0); // the present one is not away
    }

    void liftedBlockShowsAwayState()
    {
        auto blocker = user("lb");
        auto other = user("lo");
        QVERIFY(blocker && other);
        QVERIFY(addContact(*blocker, *other));
        QVERIFY(addContact(*other, *blocker));
        blocker->send(kServer, QStringLiteral("ADDBLOCKED"), {other->email()});
        // Both sides have to see the block take effect before they go away; otherwise the AWAY
        // packets could still get through and the test would prove nothing.
        QVERIFY(blocker->waitFor(QStringLiteral("LOGOFF")));
        QVERIFY(other->waitFor(QStringLiteral("LOGOFF")));
        other->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("other away")});
        blocker->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("blocker away")});
        // Makes sure the other's away state is known to the server before the block is lifted. The
        // blocker needs no such wait, since its AWAY and DELETEBLOCKED follow each other on one
        // connection.
        QVERIFY(other->roundTrip());

        blocker->send(kServer, QStringLiteral("DELETEBLOCKED"), {other->email()});
        QVERIFY(blocker->waitFor(QStringLiteral("NEXTPREF")));
        for (ServerTestClient* side : {blocker.get(), other.get()}) {
            // Each side must hear about the opposite one, so the expected address and text are
            // swapped between the two rounds.
            const QString seen = side == blocker.get() ? other->email() : blocker->email();
            const QString text =
                side == blocker.get() ? QStringLiteral("other away") : QStringLiteral("blocker away");
            const auto login = side->waitFor(QStringLiteral("LOGIN"));
            QVERIFY(login);
            QCOMPARE(login->m_strFrom, seen);
            // AWAY has to come right after LOGIN, so that the contact is not left shown as
            // present.
            const auto away = side->next();
            QVERIFY(away);
            QCOMPARE(away->m_strCommand.toUpper(), QStringLiteral("AWAY"));
            QCOMPARE(away->m_strFrom, seen);
            QCOMPARE(away->GetStringAtIndex(0), text);
        }
    }

    void hiddenSignOnShowsNothing()
    {
        auto watcher = user("hw");
        auto hidden = user("hh");
        QVERIFY(watcher && hidden);
        QVERIFY(addContact(*watcher, *hidden));
        hidden->send(kServer, QStringLiteral("HIDE"));
        QVERIFY(watcher->waitFor(QStringLiteral("LOGOFF")));
        hidden->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("x")});
        hidden->send(kServer, QStringLiteral("LOGOFF"));
        // Signing on again (visible, since every sign-on starts visible) shows the LOGOFF was
        // handled; the watcher heard nothing between the hiding and this sign-on.
        QVERIFY(hidden->signOn(password()));
        QVERIFY(watcher->waitFor(QStringLiteral("LOGIN")));
        QVERIFY(!watcher->has(QStringLiteral("AWAY")));
        // The LOGOFF caused by hiding was taken above. One found here would be a second, giving
        // away that the hidden user signed off.
        QVERIFY(!watcher->has(QStringLiteral("LOGOFF")));
    }

    void blockedPairExchangesNothing()
    {
        auto blocker = user("blocker");
        auto pest = user("pest");
        QVERIFY(blocker && pest);
        QVERIFY(addContact(*blocker, *pest));
        QVERIFY(addContact(*pest, *blocker));

        // The address is sent in upper case, yet the block must hit the same user, and the block
        // list must return the address as that user's email() gives it.
        blocker->send(kServer, QStringLiteral("ADDBLOCKED"), {pest->email().toUpper()});
        QVERIFY(blocker->waitFor(QStringLiteral("NEXTPREF")));
        // Both sides see the other go offline.
        QVERIFY(blocker->waitFor(QStringLiteral("LOGOFF")));
        QVERIFY(pest->waitFor(QStringLiteral("LOGOFF")));
        blocker->send(kServer, QStringLiteral("REQUESTBLOCKLIST"));
        auto list = blocker->waitFor(QStringLiteral("BLOCKLIST"));
        QVERIFY(list);
        QCOMPARE(ServerTestClient::strings(*list), QStringList{pest->email()});

        // Only one side asked for the block, but it works both ways: each is told that the other
        // is not online.
        for (ServerTestClient* side : {blocker.get(), pest.get()}) {
            ServerTestClient* other = side == blocker.get() ? pest.get() : blocker.get();
            side->send(kServer, QStringLiteral("REQUESTLOGGEDON"), {other->email()});
            auto on = side->waitFor(QStringLiteral("LOGGEDON"));
            QVERIFY(on);
            QCOMPARE(on->ParamCount(), 0);
        }
        pest->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("a")});
        // These two go to the blocker's own address, so they test the passing on of packets, while
        // AWAY tests the notices the server sends to watchers.
        pest->send(blocker->email(), QStringLiteral("INCOMING"));
        pest->send(blocker->email(), QStringLiteral("MESSAGE"),
                   {QStringLiteral("id1"), QString(), QStringLiteral("let me in"), QString()});
        // The order counts. The first round trip shows that the server has handled the pest's
        // packets; the second shows that anything passed on to the blocker would have arrived by
        // now.
        QVERIFY(pest->roundTrip());
        QVERIFY(blocker->roundTrip());
        for (const char* word : {"AWAY", "INCOMING", "MESSAGE"})
            QVERIFY2(!blocker->has(QString::fromLatin1(word)), word);

        blocker->send(kServer, QStringLiteral("DELETEBLOCKED"), {pest->email()});
        QVERIFY(blocker->waitFor(QStringLiteral("NEXTPREF")));
        // Lifting the block brings each side back online for the other, with no new sign-on by
        // either.
        auto login = blocker->waitFor(QStringLiteral("LOGIN"));
        QVERIFY(login);
        QCOMPARE(login->m_strFrom, pest->email());
        QVERIFY(pest->waitFor(QStringLiteral("LOGIN")));
    }
};

QTEST_GUILESS_MAIN(TestServerContacts)
#include "tst_server_contacts.moc"
