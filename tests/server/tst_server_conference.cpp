// Conferences on the real server: joining, the administrator and who takes over, the public
// list, access to private conferences, the administrator's punt and ban, the relays, and
// invitations.

#include "ServerTestBase.h"

namespace {
// Plays several signed-on clients against one running server and checks which packets each of them
// gets. A test brings a conference into some state with join, sends a command from one client and
// waits for its effect at the others; refusal and noneOf cover what must not succeed or not
// arrive. Packets are taken from a client as they are waited for, so an announcement left unread
// can upset a later check for the same command. All tests share the server, and freshName keeps
// their conferences apart.
const QString kServer = QStringLiteral("SERVER");

QString Nick(const ServerTestClient& c)
{
    return c.email()
        .section(QLatin1Char('@'), 0, 0)
        .remove(QRegularExpression(QStringLiteral("\\d")));
}
} // namespace

// The limits set here are what the refusal tests run into: fullConference fills 4 places and tries
// a fifth, subscriptionRefusals tries a name of 41 characters against 40, and
// linesAndTypingNotices sends a line of 2000 against 1024. Changing a limit means changing those
// numbers too.
class TestServerConference : public ServerTestBase
{
    Q_OBJECT
public:
    // Small limits, so that reaching them takes a few users.
    TestServerConference()
        : ServerTestBase({false,
                          {QStringLiteral("--conference-members"), QStringLiteral("4"),
                           QStringLiteral("--conference-name"), QStringLiteral("40"),
                           QStringLiteral("--conference-line"), QStringLiteral("1024")}})
    {
    }

private:
    int m_nConference = 0;
    // Raises the counter before using it, so the first call with "Lobby" gives "Lobby 1". The
    // count runs on through all tests and data rows, so a row never meets the conference of an
    // earlier one. The capital in the stems lets tests tell the creator's spelling from a
    // lower-case one.
    QString freshName(const char* stem)
    {
        return QStringLiteral("%1 %2").arg(QLatin1String(stem)).arg(++m_nConference);
    }

    // Only sends the request and reads no answer; join and refusal add the waiting for the two
    // outcomes.
    static void subscribe(ServerTestClient& c, const QString& name, bool isPublic,
                          const QString& password = QString())
    {
        Packet p;
        p.AddHeader(kServer, QStringLiteral("CHATSUBSCRIBE"), c.email());
        p.AddStringParam(name);
        // A false nickname on purpose: the announcements are compared with Nick(), so the server
        // must not take the name from this parameter.
        p.AddStringParam(QStringLiteral("whoever I claim to be"));
        p.AddStringParam(password);
        p.AddLongParam(isPublic ? 1 : 0);
        c.send(p);
    }

    // Subscribes and waits for the own CHATANNOUNCE and CHATADMIN; returns the announce.
    static std::unique_ptr<Packet> join(ServerTestClient& c, const QString& name, bool isPublic,
                                        const QString& password = QString())
    {
        subscribe(c, name, isPublic, password);
        auto announce = c.waitFor(QStringLiteral("CHATANNOUNCE"));
        // Both packets are taken here, so that a later wait for CHATADMIN sees a change of
        // administrator and not this first notice.
        if (!announce || !c.waitFor(QStringLiteral("CHATADMIN")))
            return nullptr;
        return announce;
    }

    // The text of the CHATERROR that refused a subscription under the name as given; empty
    // when none came or the subscriber was let in all the same.
    static QString refusal(ServerTestClient& c, const QString& name, bool isPublic,
                           const QString& password = QString())
    {
        subscribe(c, name, isPublic, password);
        auto error = c.waitFor(QStringLiteral("CHATERROR"));
        // The error must repeat the name exactly as it was sent. Callers check that the result
        // isn't empty, so an error without a text fails them as well.
        if (!error || c.has(QStringLiteral("CHATANNOUNCE")) || error->GetStringAtIndex(0) != name)
            return QString();
        return error->GetStringAtIndex(1);
    }

    // Waits for NEXTPREF as the answer, so that the block has been handled before the test goes
    // on.
    static bool block(ServerTestClient& owner, const ServerTestClient& other)
    {
        owner.send(kServer, QStringLiteral("ADDBLOCKED"), {other.email()});
        return owner.waitFor(QStringLiteral("NEXTPREF")) != nullptr;
    }

    // Whether nothing with this command arrived before a round trip's answer.
    static bool noneOf(ServerTestClient& c, const char* command)
    {
        // The round trip covers this client's connection only. When another client sent the
        // command under test, the caller must first see that one answered, or the packet may still
        // be on its way and its absence proves nothing. A failed round trip gives false too.
        return c.roundTrip() && !c.has(QString::fromLatin1(command));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }

    // The members join in the order a, b, c and leave in the same order, so the administrator's
    // role passes from a to b and then to c. The watcher never joins and stands for users who
    // follow only the public list.
    void joinAnnounceAdminAndSuccession()
    {
        auto a = user("ann");
        auto b = user("bob");
        auto c = user("cy");
        auto watcher = user("wat");
        QVERIFY(a && b && c && watcher);
        const QString name = freshName("Lobby");

        auto announce = join(*a, name, true);
        QVERIFY(announce);
        // An announcement is the conference's name followed by an address and a nickname for each
        // member it reports, so the creator alone gives 3 strings.
        QCOMPARE(ServerTestClient::strings(*announce), QStringList({name, a->email(), Nick(*a)}));
        for (ServerTestClient* online : {b.get(), c.get(), watcher.get()}) {
            auto added = online->waitFor(QStringLiteral("NEWPUBLICCHAT"));
            QVERIFY(added);
            QCOMPARE(added->GetStringAtIndex(0), name);
        }

        // Found whatever the case; the joiner hears of everyone, itself last, and who runs it.
        subscribe(*b, name.toUpper(), true);
        // Uses subscribe and not join, because join would take the CHATADMIN whose content is
        // checked below.
        announce = b->waitFor(QStringLiteral("CHATANNOUNCE"));
        QVERIFY(announce);
        // The name comes back in the creator's spelling although the request was in upper case.
        QCOMPARE(ServerTestClient::strings(*announce),
                 QStringList({name, a->email(), Nick(*a), b->email(), Nick(*b)}));
        auto admin = b->waitFor(QStringLiteral("CHATADMIN"));
        QVERIFY(admin);
        QCOMPARE(ServerTestClient::strings(*admin), QStringList({name, a->email()}));
        announce = a->waitFor(QStringLiteral("CHATANNOUNCE"));
        QVERIFY(announce);
        // A member already inside hears of the newcomer only: 3 strings, where the newcomer itself
        // got 5.
        QCOMPARE(ServerTestClient::strings(*announce), QStringList({name, b->email(), Nick(*b)}));
        QVERIFY(join(*c, name.toLower(), true));
        QVERIFY(a->waitFor(QStringLiteral("CHATANNOUNCE")) &&
                b->waitFor(QStringLiteral("CHATANNOUNCE")));

        // Five strings per member in join order.
        watcher->send(kServer, QStringLiteral("REQUESTCHATUSERS"), {name.toLower()});
        auto users = watcher->waitFor(QStringLiteral("CHATUSERS"));
        QVERIFY(users);
        // Three members with five strings each give 15, and member i starts at index 5 * i. The
        // third string of a row is "1" for the administrator and "0" for the others.
        QCOMPARE(users->ParamCount(), 15);
        const QStringList fields = ServerTestClient::strings(*users);
        QCOMPARE(fields.mid(0, 3), QStringList({Nick(*a), a->email(), "1"}));
        QCOMPARE(fields.mid(5, 3), QStringList({Nick(*b), b->email(), "0"}));
        QCOMPARE(fields.at(10), Nick(*c));

        // The administrator leaves: the next in line takes over.
        a->send(kServer, QStringLiteral("CHATUNSUBSCRIBE"), {name});
        for (ServerTestClient* other : {b.get(), c.get()}) {
            auto exit = other->waitFor(QStringLiteral("CHATEXIT"));
            QVERIFY(exit);
            QCOMPARE(exit->m_strFrom, a->email());
            QCOMPARE(exit->GetStringAtIndex(0), name);
            admin = other->waitFor(QStringLiteral("CHATADMIN"));
            QVERIFY(admin);
            QCOMPARE(admin->GetStringAtIndex(1), b->email());
        }
        // Whoever leaves gets no CHATEXIT of its own. The waits above have already shown that the
        // server handled the leaving.
        QVERIFY(noneOf(*a, "CHATEXIT"));

        // A dropped connection leaves as well.
        b->close();
        auto exit = c->waitFor(QStringLiteral("CHATEXIT"));
        QVERIFY(exit);
        QCOMPARE(exit->m_strFrom, b->email());
        admin = c->waitFor(QStringLiteral("CHATADMIN"));
        QVERIFY(admin);
        QCOMPARE(admin->GetStringAtIndex(1), c->email());

        watcher->send(kServer, QStringLiteral("REQUESTPUBLICCHATS"));
        auto list = watcher->waitFor(QStringLiteral("PUBLICCHATS"));
        QVERIFY(list);
        // The creator is long gone, but the conference stays listed as long as one member remains.
        QVERIFY(ServerTestClient::strings(*list).contains(name));

        // The last member goes: the conference is withdrawn from everyone's list.
        c->send(kServer, QStringLiteral("CHATUNSUBSCRIBE"), {name});
        // The notice goes to users who are signed on, members or not: a left earlier and still
        // gets it. b is not asked, as its connection is closed.
        for (ServerTestClient* online : {a.get(), watcher.get()}) {
            auto removed = online->waitFor(QStringLiteral("REMOVEPUBLICCHAT"));
            QVERIFY(removed);
            QCOMPARE(removed->GetStringAtIndex(0), name);
        }
        watcher->send(kServer, QStringLiteral("REQUESTPUBLICCHATS"));
        list = watcher->waitFor(QStringLiteral("PUBLICCHATS"));
        QVERIFY(list);
        QVERIFY(!ServerTestClient::strings(*list).contains(name));
    }

    // A second sign-on with the same address ends the first session's memberships, though the
    // first client never unsubscribed or closed. As a created the conference, b sees it leave and
    // then gets a new CHATADMIN.
    void newerSignOnLeavesConferences()
    {
        auto a = user("two");
        auto b = user("stay");
        QVERIFY(a && b);
        const QString name = freshName("Both");
        QVERIFY(join(*a, name, true));
        QVERIFY(join(*b, name, true));
        ServerTestClient again(a->email());
        QVERIFY(again.connectTo(m_server.port()));
        QVERIFY(again.signOn(password()));
        auto exit = b->waitFor(QStringLiteral("CHATEXIT"));
        QVERIFY(exit);
        QCOMPARE(exit->m_strFrom, a->email());
        QVERIFY(b->waitFor(QStringLiteral("CHATADMIN")));
    }

    void linesAndTypingNotices()
    {
        auto a = user("la");
        auto b = user("lb");
        auto outsider = user("lo");
        QVERIFY(a && b && outsider);
        const QString name = freshName("Talk");
        QVERIFY(join(*a, name, true));
        QVERIFY(join(*b, name, true));
        QVERIFY(a->waitFor(QStringLiteral("CHATANNOUNCE")));

        // Addressed to the conference; the from-field claims someone else.
        Packet line;
        line.AddHeader(name, QStringLiteral("CHATMESSAGE"), outsider->email());
        line.AddStringParam(QStringLiteral("<B>hello</B> all"));
        b->send(line);
        // The sender is in the loop as well: a line comes back to the member who wrote it, unlike
        // the typing notices below.
        for (ServerTestClient* member : {a.get(), b.get()}) {
            auto got = member->waitFor(QStringLiteral("CHATMESSAGE"));
            QVERIFY(got);
            // The server puts in the address of the signed-on sender, so the forged one never
            // reaches the members.
            QCOMPARE(got->m_strFrom, b->email());
            // One string was sent and two arrive: the server puts the conference's name in front
            // and leaves the markup as it was.
            QCOMPARE(ServerTestClient::strings(*got), QStringList({name, "<B>hello</B> all"}));
        }

        for (const char* word : {"CHATINCOMING", "CHATCANCELINCOMING"}) {
            a->send(name, QString::fromLatin1(word));
            auto notice = b->waitFor(QString::fromLatin1(word));
            QVERIFY(notice);
            QCOMPARE(notice->m_strFrom, a->email());
            QCOMPARE(notice->GetStringAtIndex(0), name);
            QVERIFY(noneOf(*a, word)); // the typist is not told of itself
        }

        // From outside nothing reaches the members; a line is refused aloud.
        outsider->send(name, QStringLiteral("CHATINCOMING"));
        outsider->send(name, QStringLiteral("CHATMESSAGE"), {QStringLiteral("let me in")});
        auto error = outsider->waitFor(QStringLiteral("CHATERROR"));
        QVERIFY(error);
        // This error names the conference in lower case, "talk 3" for "Talk 3", whereas a refused
        // subscription repeats the name as it was sent.
        QCOMPARE(error->GetStringAtIndex(0), name.toLower());
        QVERIFY(!error->GetStringAtIndex(1).isEmpty());
        // The notice went out before the line on the same connection, so the error for the line
        // shows that the server had received both.
        QVERIFY(noneOf(*a, "CHATMESSAGE") && !a->has(QStringLiteral("CHATINCOMING")));

        // A line longer than the limit is not fanned out.
        a->send(name, QStringLiteral("CHATMESSAGE"), {QString(2000, QLatin1Char('x'))});
        // A member's overlong line is answered with ERROR; CHATERROR is what the outsider got
        // above.
        QVERIFY(a->waitFor(QStringLiteral("ERROR")));
        QVERIFY(noneOf(*b, "CHATMESSAGE"));
    }

    void subscriptionRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("leading space") << QStringLiteral(" spaced");
        QTest::newRow("line break") << QStringLiteral("two\nlines");
        // One character over the limit of 40 set in the constructor.
        QTest::newRow("too long") << QString(41, QLatin1Char('n'));
    }
    void subscriptionRefusals()
    {
        QFETCH(QString, name);
        auto a = user("ref");
        QVERIFY(a);
        QVERIFY(!refusal(*a, name, true).isEmpty());
    }

    void fullConference()
    {
        const QString name = freshName("Small");
        // Holds the clients until the end of the test, since a dropped connection leaves the
        // conference and would free a place for the late one.
        std::vector<std::unique_ptr<ServerTestClient>> members;
        for (int i = 0; i < 4; ++i) {
            members.push_back(user("full"));
            QVERIFY(members.back());
            QVERIFY(join(*members.back(), name, true));
        }
        auto late = user("late");
        QVERIFY(late);
        QVERIFY(!refusal(*late, name, true).isEmpty());
    }

    // The step is matched by its parts in privateAccess, so "invite+ban" runs the invitation and
    // then the ban. The conference's password is "sesame" in every row; an empty password column
    // means the guest sends none.
    void privateAccess_data()
    {
        QTest::addColumn<QString>("step"); // what happens before the guest tries
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("no password") << ""
                                     << "" << false;
        QTest::newRow("wrong password") << ""
                                        << "guess" << false;
        QTest::newRow("right password") << ""
                                        << "sesame" << true;
        QTest::newRow("invited") << "invite"
                                 << "" << true;
        QTest::newRow("invitation withdrawn") << "withdraw"
                                              << "" << false;
        QTest::newRow("invitation cancelled") << "cancel"
                                              << "" << false;
        QTest::newRow("banned, right password") << "ban"
                                                << "sesame" << false;
        QTest::newRow("banned after invitation") << "invite+ban"
                                                 << "" << false;
    }
    // Each row gets its own owner, guest and conference, so no ban or invitation carries over. The
    // steps run in a fixed order: invite, then withdraw or cancel, then ban.
    void privateAccess()
    {
        QFETCH(QString, step);
        QFETCH(QString, password);
        QFETCH(bool, admitted);
        auto owner = user("own");
        auto guest = user("gst");
        QVERIFY(owner && guest);
        const QString name = freshName("Den");
        QVERIFY(join(*owner, name, false, QStringLiteral("sesame")));

        const QStringList invitation = {name, guest->email(), Nick(*guest)};
        // Withdrawing and cancelling need an invitation to act on, so those two steps invite
        // first.
        if (step.startsWith(QLatin1String("invite")) || step == QLatin1String("withdraw") ||
            step == QLatin1String("cancel")) {
            owner->send(kServer, QStringLiteral("CHATWAITFOR"), invitation);
            // The owner gets its own notice back, which shows that the invitation is in place
            // before the next step touches it.
            QVERIFY(owner->waitFor(QStringLiteral("CHATWAITFOR")));
        }
        if (step == QLatin1String("withdraw")) {
            owner->send(kServer, QStringLiteral("CHATWAITFORCANCEL"), invitation);
            QVERIFY(owner->waitFor(QStringLiteral("CHATWAITFORCANCEL")));
        }
        // Unlike the withdrawal, which goes to the server with the full invitation, this one is
        // addressed to the guest and carries the conference's name alone. Either must close the
        // way in again.
        if (step == QLatin1String("cancel")) {
            owner->send(guest->email(), QStringLiteral("CHATCANCELINVITE"), {name});
            QVERIFY(guest->waitFor(QStringLiteral("CHATCANCELINVITE")));
        }
        if (step.contains(QLatin1String("ban"))) {
            owner->send(kServer, QStringLiteral("CHATBANUSERS"), {name, guest->email()});
            // The guest isn't a member yet, so no packet about its removal can be waited for; the
            // round trip makes sure the ban is handled before the guest tries.
            QVERIFY(owner->roundTrip());
        }

        if (admitted) {
            auto announce = join(*guest, name, false, password);
            QVERIFY(announce);
            // The name and two members with two strings each: 1 + 2 * 2 = 5.
            QCOMPARE(announce->ParamCount(), 5);
            QVERIFY(owner->waitFor(QStringLiteral("CHATANNOUNCE")));
        } else {
            QVERIFY(!refusal(*guest, name, false, password).isEmpty());
            QVERIFY(noneOf(*owner, "CHATANNOUNCE"));
        }
        // The creator may always come back while the conference lasts.
        if (admitted) {
            owner->send(kServer, QStringLiteral("CHATUNSUBSCRIBE"), {name});
            // The guest stays, which keeps the conference alive, and its CHATEXIT shows that the
            // owner is really out before it subscribes again.
            QVERIFY(guest->waitFor(QStringLiteral("CHATEXIT")));
            // No password is sent although the conference has one.
            QVERIFY(join(*owner, name, false));
        }
    }

    void puntAndBanOnlyFromTheAdministrator()
    {
        auto a = user("pa");
        auto b = user("pb");
        auto c = user("pc");
        QVERIFY(a && b && c);
        const QString name = freshName("Hall");
        QVERIFY(join(*a, name, true));
        QVERIFY(join(*b, name, true));
        QVERIFY(join(*c, name, true));

        // Not the administrator: told so, nobody removed.
        b->send(kServer, QStringLiteral("CHATPUNTUSERS"), {name, c->email()});
        b->send(kServer, QStringLiteral("CHATBANUSERS"), {name, c->email()});
        // One ERROR for each of the two commands, so both refusals have been sent before c is
        // checked.
        QVERIFY(b->waitFor(QStringLiteral("ERROR")));
        QVERIFY(b->waitFor(QStringLiteral("ERROR")));
        QVERIFY(noneOf(*c, "CHATERROR"));
        QVERIFY(!b->has(QStringLiteral("CHATEXIT")));

        // The administrator punts: the punted one is told, the others see it leave.
        a->send(kServer, QStringLiteral("CHATPUNTUSERS"), {name.toLower(), c->email().toUpper()});
        auto error = c->waitFor(QStringLiteral("CHATERROR"));
        QVERIFY(error);
        // The command named the conference in lower case and the address in upper case; both are
        // matched regardless, and the error uses the creator's spelling.
        QCOMPARE(error->GetStringAtIndex(0), name);
        for (ServerTestClient* member : {a.get(), b.get()}) {
            auto exit = member->waitFor(QStringLiteral("CHATEXIT"));
            QVERIFY(exit);
            QCOMPARE(exit->m_strFrom, c->email());
        }
        // A punt is not a ban: the public conference takes it back.
        QVERIFY(join(*c, name, true));
        QVERIFY(a->waitFor(QStringLiteral("CHATANNOUNCE")) &&
                b->waitFor(QStringLiteral("CHATANNOUNCE")));

        a->send(kServer, QStringLiteral("CHATBANUSERS"), {name, c->email()});
        QVERIFY(c->waitFor(QStringLiteral("CHATERROR")));
        QVERIFY(b->waitFor(QStringLiteral("CHATEXIT")));
        // The ban both removed a present member and keeps it out, even though the conference is
        // public.
        QVERIFY(!refusal(*c, name, true).isEmpty());
        // The administrator cannot remove itself by mistake.
        a->send(kServer, QStringLiteral("CHATPUNTUSERS"), {name, a->email()});
        QVERIFY(noneOf(*b, "CHATEXIT"));
    }

    // Here a is the creator and inviter, b the one invited again and again, and m a second member
    // who shows what the others see. The sections build on one another: each starts from the
    // invitation state the one before left for b.
    void invitationLifeCycle()
    {
        auto a = user("ia");
        auto b = user("ib");
        auto m = user("im");
        QVERIFY(a && b && m);
        const QString name = a->email() + QStringLiteral("0101200012000042");
        QVERIFY(join(*a, name, false));
        // m joins by invitation first, to see what members are shown.
        a->send(kServer, QStringLiteral("CHATWAITFOR"), {name, m->email(), Nick(*m)});
        QVERIFY(a->waitFor(QStringLiteral("CHATWAITFOR")));
        QVERIFY(join(*m, name, false));
        QVERIFY(a->waitFor(QStringLiteral("CHATANNOUNCE")));

        // An invitation that was never announced to the members is not passed on.
        a->send(b->email(), QStringLiteral("CHATINVITE"),
                {name, Nick(*a), QStringLiteral("Private Conference")});
        // The inviter's round trip comes first, so the server has dealt with the invitation before
        // noneOf asks b; b's own round trip would not show that.
        QVERIFY(a->roundTrip());
        QVERIFY(noneOf(*b, "CHATINVITE"));

        // First half: every member, the inviter included, sees the invited row.
        a->send(kServer, QStringLiteral("CHATWAITFOR"), {name, b->email().toUpper(), Nick(*b)});
        for (ServerTestClient* member : {a.get(), m.get()}) {
            auto wait = member->waitFor(QStringLiteral("CHATWAITFOR"));
            QVERIFY(wait);
            QCOMPARE(wait->m_strFrom, a->email());
            // The address was sent in upper case and comes back in the user's own spelling.
            QCOMPARE(ServerTestClient::strings(*wait), QStringList({name, b->email(), Nick(*b)}));
        }
        // Second half, in its three-parameter form, with a forged from-field.
        Packet invite;
        invite.AddHeader(b->email(), QStringLiteral("CHATINVITE"), m->email());
        for (const QString& s : {name, Nick(*a), QStringLiteral("Private Conference")})
            invite.AddStringParam(s);
        a->send(invite);
        auto got = b->waitFor(QStringLiteral("CHATINVITE"));
        QVERIFY(got);
        // The forged sender m is replaced by a, who really sent it.
        QCOMPARE(got->m_strFrom, a->email());
        QCOMPARE(ServerTestClient::strings(*got),
                 QStringList({name, Nick(*a), "Private Conference"}));

        // Declining: the inviter reads the text, the members lose the row, and the way in
        // is closed.
        const QString text = Nick(*b) + QStringLiteral(" (") + b->email() +
                             QStringLiteral(") has denied your invitation.");
        b->send(a->email(), QStringLiteral("CHATDENYINVITE"),
                {name, QStringLiteral("someone@else.org"), Nick(*b), text});
        auto denied = a->waitFor(QStringLiteral("CHATDENYINVITE"));
        QVERIFY(denied);
        QCOMPARE(denied->m_strFrom, b->email());
        QCOMPARE(ServerTestClient::strings(*denied),
                 QStringList({name, b->email(), Nick(*b), text}));
        // The decline went to the inviter alone, so the members' rows need this second packet. b
        // may send it without being a member because the invitation is its own.
        b->send(kServer, QStringLiteral("CHATWAITFORCANCEL"), {name, b->email(), Nick(*b)});
        for (ServerTestClient* member : {a.get(), m.get()}) {
            auto cancel = member->waitFor(QStringLiteral("CHATWAITFORCANCEL"));
            QVERIFY(cancel);
            QCOMPARE(cancel->GetStringAtIndex(1), b->email());
        }
        QVERIFY(!refusal(*b, name, false).isEmpty());
        // Without an invitation neither a decline nor a cancel from outside is taken.
        b->send(a->email(), QStringLiteral("CHATDENYINVITE"), {name, b->email(), Nick(*b), text});
        b->send(kServer, QStringLiteral("CHATWAITFORCANCEL"), {name, b->email(), Nick(*b)});
        QVERIFY(b->roundTrip());
        // The first decline and cancel used up the invitation, so the same two packets now have no
        // effect.
        QVERIFY(noneOf(*a, "CHATDENYINVITE") && !a->has(QStringLiteral("CHATWAITFORCANCEL")));

        // Invited again, withdrawn by the inviter: the invitee's dialog is told, with the name
        // exactly as the inviter wrote it.
        a->send(kServer, QStringLiteral("CHATWAITFOR"), {name, b->email(), Nick(*b)});
        QVERIFY(a->waitFor(QStringLiteral("CHATWAITFOR")));
        a->send(b->email(), QStringLiteral("CHATCANCELINVITE"), {name.toUpper()});
        auto withdrawn = b->waitFor(QStringLiteral("CHATCANCELINVITE"));
        QVERIFY(withdrawn);
        QCOMPARE(withdrawn->m_strFrom, a->email());
        QCOMPARE(withdrawn->GetStringAtIndex(0), name.toUpper());
        // The inviter's CHATCANCELINVITE is enough to end the invitation; no CHATWAITFORCANCEL was
        // sent for it.
        QVERIFY(!refusal(*b, name, false).isEmpty());

        // Outsiders can neither invite themselves nor cancel someone else's invitation.
        b->send(kServer, QStringLiteral("CHATWAITFOR"), {name, b->email(), Nick(*b)});
        QVERIFY(b->roundTrip());
        QVERIFY(noneOf(*a, "CHATWAITFOR"));
        // Invites b once more, so that the stranger has a real invitation to try to cancel.
        a->send(kServer, QStringLiteral("CHATWAITFOR"), {name, b->email(), Nick(*b)});
        QVERIFY(a->waitFor(QStringLiteral("CHATWAITFOR")));
        auto stranger = user("is");
        QVERIFY(stranger);
        stranger->send(kServer, QStringLiteral("CHATWAITFORCANCEL"), {name, b->email(), Nick(*b)});
        QVERIFY(stranger->roundTrip());
        QVERIFY(noneOf(*a, "CHATWAITFORCANCEL"));
        // ... and so the invitation still admits.
        auto announce = join(*b, name, false);
        QVERIFY(announce);
        // The name and three members, a, m and b, with two strings each: 1 + 3 * 2 = 7.
        QCOMPARE(announce->ParamCount(), 7);

        // Someone offline cannot be invited: shown as invited, and at once as not coming.
        a->send(kServer, QStringLiteral("CHATWAITFOR"),
                {name, QStringLiteral("nobody@example.org"), QStringLiteral("Nobody")});
        QVERIFY(a->waitFor(QStringLiteral("CHATWAITFOR")));
        auto cancel = a->waitFor(QStringLiteral("CHATWAITFORCANCEL"));
        QVERIFY(cancel);
        QCOMPARE(cancel->GetStringAtIndex(1), QStringLiteral("nobody@example.org"));
    }

    // The block is set by the invited user, b, against the inviter. For the inviter it runs as
    // with someone offline: the CHATWAITFOR is followed at once by its cancel, and no error is
    // expected that would tell of the block.
    void blockedPairsExchangeNoInvitations()
    {
        auto a = user("ba");
        auto b = user("bb");
        QVERIFY(a && b);
        QVERIFY(block(*b, *a));
        const QString name = freshName("Quiet");
        QVERIFY(join(*a, name, false));
        a->send(kServer, QStringLiteral("CHATWAITFOR"), {name, b->email(), Nick(*b)});
        QVERIFY(a->waitFor(QStringLiteral("CHATWAITFOR")));
        QVERIFY(a->waitFor(QStringLiteral("CHATWAITFORCANCEL")));
        a->send(b->email(), QStringLiteral("CHATINVITE"),
                {name, Nick(*a), QStringLiteral("Private Conference"), QString()});
        QVERIFY(a->roundTrip());
        QVERIFY(noneOf(*b, "CHATINVITE"));
        // The refused invitation leaves no way in behind: b can't join the private conference on
        // its own either.
        QVERIFY(!refusal(*b, name, false).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerConference)
#include "tst_server_conference.moc"
