// Profiles, password changes, preferences, the name check, find and browse.

#include "ServerTestBase.h"

namespace {
const QString kServer = QStringLiteral("SERVER");
// Sent in place of a profile text that must keep its stored value. The "Personal" page below sends
// it for the nickname and the city, which still read back as Profiler and Paris.
const QString kNoChange = QStringLiteral("<no change>");
} // namespace

// The slots share the one server that initTestCase starts, so accounts made by one test are still
// there for the next. Each test signs on its own users, sends commands as packets and reads the
// answers by position. Where a command has no answer to wait for, roundTrip marks the point after
// which another connection may look at the result.
class TestServerProfile : public ServerTestBase
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }

    void profileChangesAndVisibility()
    {
        auto a = user("prof");
        auto viewer = user("viewer");
        QVERIFY(a && viewer);
        // The "User" page: everything but the three personal texts.
        Packet info;
        // NEWUSERINFO takes 14 parameters by position: seven texts, the age as a number, then six
        // more texts. Both pages send the full set, since a value is known only by its place.
        info.AddHeader(kServer, QStringLiteral("NEWUSERINFO"), a->email());
        for (const QString& s :
             {a->email(), QStringLiteral("Profiler"), kNoChange, kNoChange, QStringLiteral("Paris"),
              QStringLiteral("IDF"), QStringLiteral("France")})
            info.AddStringParam(s);
        info.AddLongParam(41);
        for (const QString& s :
             {kNoChange, QStringLiteral("Pat"), QStringLiteral("Roe"),
              QStringLiteral("http://pat.example/"), QStringLiteral("Co"), QStringLiteral("Male")})
            info.AddStringParam(s);
        a->send(info);
        // NEXTPREF acknowledges the page. Waiting for it here keeps the second wait from being
        // satisfied by the first answer.
        QVERIFY(a->waitFor(QStringLiteral("NEXTPREF")));
        // The "Personal" page: only the texts; age -1 keeps the age.
        Packet personal;
        personal.AddHeader(kServer, QStringLiteral("NEWUSERINFO"), a->email());
        for (const QString& s : {kNoChange, kNoChange, QStringLiteral("gone fishing"),
                                 QStringLiteral("carpe diem"), kNoChange, kNoChange, kNoChange})
            personal.AddStringParam(s);
        personal.AddLongParam(-1);
        for (const QString& s :
             {QStringLiteral("hi there"), kNoChange, kNoChange, kNoChange, kNoChange, kNoChange})
            personal.AddStringParam(s);
        a->send(personal);
        QVERIFY(a->waitFor(QStringLiteral("NEXTPREF")));

        a->send(kServer, QStringLiteral("REQUESTUSERINFO"));
        auto own = a->waitFor(QStringLiteral("USERINFO"));
        QVERIFY(own);
        // The answer is not laid out like the request. Paris was sent at index 4 and returns at 8,
        // the age moves from 7 to 11, and "Co" from 12 to 17, with the network address at 16 in
        // between.
        QCOMPARE(own->GetStringAtIndex(0), a->email());
        QCOMPARE(own->GetStringAtIndex(1), QStringLiteral("Profiler"));
        QCOMPARE(own->GetStringAtIndex(3), QStringLiteral("gone fishing"));
        QCOMPARE(own->GetStringAtIndex(4), QStringLiteral("carpe diem"));
        QCOMPARE(own->GetStringAtIndex(8), QStringLiteral("Paris"));
        QCOMPARE(own->GetStringAtIndex(10), QStringLiteral("France"));
        QCOMPARE(own->GetLongAtIndex(11), 41);
        QCOMPARE(own->GetStringAtIndex(12), QStringLiteral("hi there"));
        QCOMPARE(own->GetStringAtIndex(13), QStringLiteral("Pat"));
        QCOMPARE(own->GetStringAtIndex(17), QStringLiteral("Co"));
        QCOMPARE(own->GetStringAtIndex(18), QStringLiteral("Male"));

        // Asks anew on each call, so the answer shows the state at that moment. The upper-case
        // address checks that the lookup ignores letter case.
        auto infoFor = [&]() {
            viewer->send(kServer, QStringLiteral("REQUESTINFO"), {a->email().toUpper()});
            return viewer->waitFor(QStringLiteral("INFO"));
        };
        auto seen = infoFor();
        QVERIFY(seen);
        QCOMPARE(seen->ParamCount(), 19);
        QCOMPARE(seen->GetLongAtIndex(6), 1);
        QCOMPARE(seen->GetLongAtIndex(5), 0);
        QCOMPARE(seen->GetStringAtIndex(16), QString()); // the address is not shown by default

        Packet showIp;
        showIp.AddHeader(kServer, QStringLiteral("SHOWIP"), a->email());
        showIp.AddLongParam(1);
        a->send(showIp);
        a->send(kServer, QStringLiteral("AWAY"), {QStringLiteral("at lunch")});
        // Neither SHOWIP nor AWAY is waited for by name, and the viewer asks on a different
        // connection. Without this round trip its request could be handled before the two
        // commands.
        QVERIFY(a->roundTrip());
        seen = infoFor();
        QVERIFY(seen);
        QCOMPARE(seen->GetStringAtIndex(16), QStringLiteral("127.0.0.1"));
        QCOMPARE(seen->GetLongAtIndex(5), 1);
        QCOMPARE(seen->GetStringAtIndex(3), QStringLiteral("at lunch"));

        a->send(kServer, QStringLiteral("HIDE"));
        QVERIFY(a->roundTrip());
        seen = infoFor();
        QVERIFY(seen);
        QCOMPARE(seen->GetLongAtIndex(6), 0); // hidden reads as signed off

        viewer->send(kServer, QStringLiteral("REQUESTINFO"), {QStringLiteral("ghost@example.org")});
        QVERIFY(viewer->waitFor(QStringLiteral("ERROR")));
    }

    void passwordChange()
    {
        auto a = user("pw");
        QVERIFY(a);
        // The old password comes first, the new one second. A wrong old password must give ERROR
        // and leave the stored one alone, which the next request shows by succeeding with
        // password().
        a->send(kServer, QStringLiteral("NEWPASSWORD"),
                {QStringLiteral("not it"), QStringLiteral("new one")});
        QVERIFY(a->waitFor(QStringLiteral("ERROR")));
        a->send(kServer, QStringLiteral("NEWPASSWORD"), {password(), QStringLiteral("new one")});
        QVERIFY(a->roundTrip()); // held until the hash is done, so answered after it

        ServerTestClient again(a->email());
        QVERIFY(again.connectTo(m_server.port()));
        again.send(kServer, QStringLiteral("NETANNOUNCE"), {password()});
        QVERIFY(again.waitFor(QStringLiteral("WRONGPASSWORD")));
        QVERIFY(again.signOn(QStringLiteral("new one")));
    }

    void preferencesAreStored()
    {
        auto a = user("prefs");
        QVERIFY(a);
        Packet longs;
        longs.AddHeader(kServer, QStringLiteral("NEWLONGPREFS"), a->email());
        longs.AddStringParam(QStringLiteral("Idle Timeout"));
        longs.AddLongParam(10);
        longs.AddStringParam(QStringLiteral("Popup Messages"));
        longs.AddLongParam(0);
        a->send(longs);
        QVERIFY(a->waitFor(QStringLiteral("NEXTPREF")));
        a->send(kServer, QStringLiteral("NEWSTRINGPREFS"),
                {QStringLiteral("Message Font"), QStringLiteral("Liberation Sans")});
        QVERIFY(a->waitFor(QStringLiteral("NEXTPREF")));

        a->send(kServer, QStringLiteral("REQUESTLONGPREFS"));
        auto p = a->waitFor(QStringLiteral("LONGPREFS"));
        QVERIFY(p);
        QHash<QString, qint32> values;
        for (int i = 0; i < p->ParamCount(); i += 2)
            values.insert(p->GetStringAtIndex(i), p->GetLongAtIndex(i + 1));
        QCOMPARE(values.value(QStringLiteral("Idle Timeout")), 10);
        // The fallback of -1 tells a missing name from a stored 0; plain value() would give 0 for
        // both.
        QCOMPARE(values.value(QStringLiteral("Popup Messages"), -1), 0);
        // A new account already has 19 entries, so an unchanged count shows that the two settings
        // replaced their old values and added no names.
        QCOMPARE(values.size(), 19);
        a->send(kServer, QStringLiteral("REQUESTSTRINGPREFS"));
        p = a->waitFor(QStringLiteral("STRINGPREFS"));
        QVERIFY(p);
        QVERIFY(ServerTestClient::strings(*p).contains(QStringLiteral("Liberation Sans")));
    }

    void nameCheckAndNickname()
    {
        auto a = user("checker");
        auto b = user("Checked");
        QVERIFY(a && b);
        a->send(kServer, QStringLiteral("CHECKNAME"), {b->email().toUpper()});
        auto p = a->waitFor(QStringLiteral("CHECKNAMERESULT"));
        QVERIFY(p);
        QCOMPARE(ServerTestClient::strings(*p), QStringList({"FOUND", "", "Checked"}));
        a->send(kServer, QStringLiteral("CHECKNAME"), {QStringLiteral("none@example.org")});
        p = a->waitFor(QStringLiteral("CHECKNAMERESULT"));
        QVERIFY(p);
        QCOMPARE(p->GetStringAtIndex(0), QStringLiteral("NOTFOUND"));

        a->send(kServer, QStringLiteral("UPDATENICKNAME"), {b->email()});
        p = a->waitFor(QStringLiteral("CHANGENICKNAME"));
        QVERIFY(p);
        QCOMPARE(ServerTestClient::strings(*p), QStringList({b->email().toLower(), "Checked"}));
    }

    void findAndBrowse()
    {
        auto seeker = user("seeker");
        auto f1 = user("zed_one");
        auto f2 = user("zedtwo");
        auto shy = user("zedshy");
        QVERIFY(seeker && f1 && f2 && shy);
        Packet quiet;
        // With this set to 0 shy stays signed on and is still found by pattern, but is left out of
        // the BROWSEONLINE list at the end.
        quiet.AddHeader(kServer, QStringLiteral("SHOWINWHOSONLINE"), shy->email());
        quiet.AddLongParam(0);
        shy->send(quiet);
        QVERIFY(shy->roundTrip());
        f2->close();
        QVERIFY(f2->waitForDisconnected());

        auto find = [&](const QStringList& patterns) {
            seeker->send(kServer, QStringLiteral("FINDWITHONLINE"), patterns);
            return seeker->waitFor(QStringLiteral("FINDWITHONLINERESPONSE"));
        };
        auto p = find({QString(), QStringLiteral("%zed%"), QString(), QString()});
        QVERIFY(p);
        QCOMPARE(p->GetStringAtIndex(0), QStringLiteral("OK"));
        QCOMPARE((p->ParamCount() - 1) % 5, 0);
        QHash<QString, qint32> online;
        // Skips the status at index 0. Three matches make 16 parameters, with records starting at
        // 1, 6 and 11; the nickname is at offset 1 and the online flag at offset 4.
        for (int i = 1; i < p->ParamCount(); i += 5)
            online.insert(p->GetStringAtIndex(i + 1), p->GetLongAtIndex(i + 4));
        QCOMPARE(online.size(), 3);
        QCOMPARE(online.value(QStringLiteral("zed_one")), 1);
        // The closed socket above says nothing about when the server notices. The macro evaluates
        // the lambda again on each try, so a fresh query goes out until zedtwo is reported offline
        // or ten seconds pass. With one match the online flag is at index 1 + 4 = 5.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto again = find({QString(), QStringLiteral("%zedtwo%"), QString(), QString()});
                return again && again->GetLongAtIndex(5) == 0;
            }(),
            10000);
        // The underscore is a plain character, not a wildcard; only % is.
        p = find({QString(), QStringLiteral("%zed_%"), QString(), QString()});
        QVERIFY(p);
        // One match. Were the underscore a wildcard, zedtwo and zedshy would match too and the
        // count would be 16.
        QCOMPARE(p->ParamCount(), 1 + 5);
        QCOMPARE(p->GetStringAtIndex(2), QStringLiteral("zed_one"));
        // A pattern cannot change the query.
        p = find({QStringLiteral("%' OR 1=1 --"), QString(), QString(), QString()});
        QVERIFY(p);
        // Only the status is left, as no account has this text. Read as part of the query, OR 1=1
        // would have matched the accounts and added their records.
        QCOMPARE(p->ParamCount(), 1);
        p = find({QString(), QString(), QString(), QString()});
        QVERIFY(p);
        QCOMPARE(p->GetStringAtIndex(0), QStringLiteral("ERROR"));

        seeker->send(kServer, QStringLiteral("BROWSEONLINE"));
        p = seeker->waitFor(QStringLiteral("ONLINEUSERS"));
        QVERIFY(p);
        const QStringList listed = ServerTestClient::strings(*p);
        QVERIFY(listed.contains(f1->email()));
        QVERIFY(listed.contains(QStringLiteral("zed_one")));
        QVERIFY(!listed.contains(shy->email()));
        // Holds only because the repeated query above has already seen f2 go offline.
        QVERIFY(!listed.contains(f2->email()));
    }
};

QTEST_GUILESS_MAIN(TestServerProfile)
#include "tst_server_profile.moc"
