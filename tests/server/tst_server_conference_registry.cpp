// The rules of the conference registry without a server: names, entry, who runs a
// conference and who takes over, and the limits.

#include "ConferenceRegistry.h"
#include "ServerOptions.h"

#include <QtTest>

using R = CConferenceRegistry::JoinResult;
// The badNames table keeps JoinResult values in a column, and Qt Test moves column values through
// the metatype system, so the enum has to be declared to it. The macro must stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(CConferenceRegistry::JoinResult)

namespace {
const QString kAnn = QStringLiteral("ann@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kCy = QStringLiteral("cy@example.org");

R Join(CConferenceRegistry& r, const QString& name, const QString& email,
       const QString& password = QString(), bool isPublic = false)
{
    return r.Join(name, email, email.section(QLatin1Char('@'), 0, 0), password, isPublic, 0);
}
} // namespace

// Every test that needs a registry builds its own, so no conference, ban or count carries over and
// the tests may run in any order. Limits are handed over at construction. The last test checks
// only how the command line fills the matching server options.
class TestConferenceRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesIgnoreCase()
    {
        CConferenceRegistry r;
        QCOMPARE(Join(r, QStringLiteral("Tea Room"), kAnn, {}, true), R::Created);
        QCOMPARE(Join(r, QStringLiteral("TEA room"), kBob, {}, false), R::Joined);
        // The pointer is read again after the next Join. That works here because the repeated join
        // opens and closes no conference.
        const CConference* conf = r.Find(QStringLiteral("tea room"));
        QVERIFY(conf);
        QCOMPARE(conf->m_strName, QStringLiteral("Tea Room")); // the creator's spelling
        QVERIFY(conf->m_bPublic);                              // a joiner's flag counts not
        QCOMPARE(Join(r, QStringLiteral("tea ROOM"), kAnn), R::AlreadyMember);
        // Ann's second entry must not add her twice: the members are still Ann and Bob.
        QCOMPARE(conf->m_listMembers.size(), 2);
    }

    void badNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<R>("result");
        QTest::newRow("empty") << QString() << R::NoName;
        QTest::newRow("blank") << QStringLiteral("  ") << R::NoName;
        // A name with text in it is refused for the trailing space, not trimmed to "room" and
        // accepted.
        QTest::newRow("trailing space") << QStringLiteral("room ") << R::BadName;
        QTest::newRow("line feed") << QStringLiteral("a\nb") << R::BadName;
        QTest::newRow("zero byte")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << R::BadName;
        // With the limit of 20 set in the test, 21 is the first length refused and 20 the last one
        // allowed.
        QTest::newRow("21 characters") << QString(21, QLatin1Char('x')) << R::NameTooLong;
        QTest::newRow("20 characters") << QString(20, QLatin1Char('x')) << R::Created;
    }
    void badNames()
    {
        QFETCH(QString, name);
        QFETCH(R, result);
        CConferenceRegistry::Limits limits;
        limits.m_nMaxNameLength = 20;
        CConferenceRegistry r(limits);
        QCOMPARE(Join(r, name, kAnn, {}, true), result);
        // A refused name must leave no conference behind.
        QCOMPARE(r.Count(), result == R::Created ? 1 : 0);
    }

    void privateEntry()
    {
        CConferenceRegistry r;
        const QString name = QStringLiteral("ann@example.org0101200012000042");
        // Neither a password nor the public flag is given, so this opens a private conference
        // whose stored password is empty.
        QCOMPARE(Join(r, name, kAnn), R::Created);
        // An empty password never admits, even to a conference whose password is empty.
        QCOMPARE(Join(r, name, kBob), R::Private);
        // Cy is not in the conference, so Cy can invite nobody.
        QCOMPARE(r.Invite(name, kCy, kBob), CConferenceRegistry::InviteResult::NotMember);
        QCOMPARE(r.Invite(name, kAnn, kBob), CConferenceRegistry::InviteResult::Invited);
        QCOMPARE(r.Invite(name, kAnn, kAnn), CConferenceRegistry::InviteResult::AlreadyIn);
        QVERIFY(r.Withdraw(name, kBob));
        QCOMPARE(Join(r, name, kBob), R::Private);
        QVERIFY(r.Invite(name, kAnn, kBob) == CConferenceRegistry::InviteResult::Invited);
        QCOMPARE(Join(r, name, kBob), R::Joined);
        // An invitation admits once.
        QVERIFY(!r.IsInvited(name, kBob));
        // Joining used up the invitation, and having been a member gives Bob no right to return.
        r.Leave(name, kBob);
        QCOMPARE(Join(r, name, kBob), R::Private);
        QCOMPARE(Join(r, name, kCy, QStringLiteral("x")), R::Private);
        // The creator comes back while the conference lasts.
        r.Invite(name, kAnn, kBob);
        // Bob has to be inside before Ann leaves. Otherwise the conference would close with her,
        // and her return would give Created instead of Joined.
        QCOMPARE(Join(r, name, kBob), R::Joined);
        QVERIFY(r.Leave(name, kAnn).m_bWasMember);
        QCOMPARE(Join(r, name, kAnn), R::Joined);
    }

    void passwordsAndBans()
    {
        CConferenceRegistry r;
        QCOMPARE(Join(r, QStringLiteral("Den"), kAnn, QStringLiteral("sesame")), R::Created);
        // The conference is found whatever the case of its name, but the password must match
        // exactly.
        QCOMPARE(Join(r, QStringLiteral("den"), kBob, QStringLiteral("Sesame")), R::Private);
        QCOMPARE(Join(r, QStringLiteral("den"), kBob, QStringLiteral("sesame")), R::Joined);
        QVERIFY(r.Invite(QStringLiteral("den"), kAnn, kCy) ==
                CConferenceRegistry::InviteResult::Invited);
        QVERIFY(r.Ban(QStringLiteral("den"), kCy));
        QVERIFY(!r.IsInvited(QStringLiteral("den"), kCy)); // a ban withdraws the invitation
        // The ban is stronger than the right password.
        QCOMPARE(Join(r, QStringLiteral("den"), kCy, QStringLiteral("sesame")), R::Banned);
        QCOMPARE(r.Invite(QStringLiteral("den"), kAnn, kCy),
                 CConferenceRegistry::InviteResult::Banned);
        // A public conference keeps no password and lets anyone in who is not banned.
        QCOMPARE(Join(r, QStringLiteral("Open"), kAnn, QStringLiteral("pw"), true), R::Created);
        QVERIFY(r.Find(QStringLiteral("open"))->m_strPassword.isEmpty());
        // Cy is banned from Den only; a ban in one conference does not count in another.
        QCOMPARE(Join(r, QStringLiteral("open"), kCy), R::Joined);
    }

    void administratorSuccessionAndClosing()
    {
        CConferenceRegistry r;
        const QString name = QStringLiteral("Hall");
        Join(r, name, kAnn, {}, true);
        Join(r, name, kBob);
        Join(r, name, kCy);
        // A member who is not the administrator leaves: nobody takes over.
        auto left = r.Leave(name, kBob);
        QVERIFY(left.m_bWasMember && !left.m_bClosed && left.m_strNewAdmin.isEmpty());
        // Bob returns at the end of the line. The order is now Ann, Cy, Bob, so Cy is next
        // although Bob first came earlier.
        Join(r, name, kBob);
        // The administrator leaves: the longest-standing member takes over.
        left = r.Leave(QStringLiteral("HALL"), kAnn);
        QCOMPARE(left.m_strNewAdmin, kCy);
        // Leave was called with "HALL", but the result carries the stored spelling.
        QCOMPARE(left.m_strName, name);
        QCOMPARE(r.Find(name)->m_strAdmin, kCy);
        QVERIFY(!r.Leave(name, kAnn).m_bWasMember);
        r.Leave(name, kCy);
        QCOMPARE(r.Find(name)->m_strAdmin, kBob);
        left = r.Leave(name, kBob);
        // The result still tells that the conference was public, although it can no longer be
        // looked up.
        QVERIFY(left.m_bClosed && left.m_bWasPublic);
        QVERIFY(!r.Find(name));
        QVERIFY(r.PublicNames().isEmpty());
        QVERIFY(r.ConferencesOf(kBob).isEmpty());
        // Gone means gone: the next to come creates it anew and runs it.
        QCOMPARE(Join(r, name, kCy), R::Created);
        QCOMPARE(r.Find(name)->m_strAdmin, kCy);
    }

    void limits()
    {
        CConferenceRegistry::Limits limits;
        limits.m_nMaxMembers = 2;
        limits.m_nMaxPerUser = 2;
        limits.m_nMaxPublic = 1;
        limits.m_nMaxInvited = 1;
        limits.m_nMaxBanned = 1;
        CConferenceRegistry r(limits);
        QCOMPARE(Join(r, QStringLiteral("p1"), kAnn, {}, true), R::Created);
        // The refused opening must not count towards Bob's two conferences, or one of his next two
        // entries would fail.
        QCOMPARE(Join(r, QStringLiteral("p2"), kBob, {}, true), R::TooManyPublic);
        QCOMPARE(Join(r, QStringLiteral("q1"), kBob), R::Created); // private ones still open
        QCOMPARE(Join(r, QStringLiteral("p1"), kBob), R::Joined);
        QCOMPARE(Join(r, QStringLiteral("p1"), kCy), R::Full);
        // Bob is in q1 and p1, which is his limit of two.
        QCOMPARE(Join(r, QStringLiteral("q2"), kBob), R::TooManyForUser);
        QCOMPARE(r.Invite(QStringLiteral("q1"), kBob, kCy),
                 CConferenceRegistry::InviteResult::Invited);
        // Cy's open invitation holds the single place q1 has.
        QCOMPARE(r.Invite(QStringLiteral("q1"), kBob, kAnn),
                 CConferenceRegistry::InviteResult::TooMany);
        QVERIFY(r.Ban(QStringLiteral("q1"), kCy));
        // Cy's ban fills the only place on the ban list, so a second ban reports failure.
        QVERIFY(!r.Ban(QStringLiteral("q1"), kAnn));
        // Leaving frees the places it held.
        r.Leave(QStringLiteral("p1"), kAnn);
        QCOMPARE(Join(r, QStringLiteral("p1"), kCy), R::Joined);
        r.Leave(QStringLiteral("p1"), kBob);
        r.Leave(QStringLiteral("p1"), kCy);
        // The last member's leaving closed p1 and freed the one public place. Bob is now only in
        // q1, so his own limit allows this as well.
        QCOMPARE(Join(r, QStringLiteral("p2"), kBob, {}, true), R::Created);
        QCOMPARE(r.PublicNames(), QStringList{QStringLiteral("p2")});
    }

    void publicOpeningsPerMinute()
    {
        CConferenceRegistry::Limits limits;
        limits.m_nMaxPublicPerWindow = 2;
        CConferenceRegistry r(limits);
        // Opens a public conference as Ann at the given second, so each call counts against the
        // same user.
        auto open = [&](const char* name, qint64 at) {
            return r.Join(QString::fromLatin1(name), kAnn, QStringLiteral("ann"), {}, true, at);
        };
        QCOMPARE(open("one", 100), R::Created);
        r.Leave(QStringLiteral("one"), kAnn);
        QCOMPARE(open("two", 130), R::Created);
        QCOMPARE(open("three", 159), R::TooFast); // closing one does not give the turn back
        // Ann has used both public turns, yet a private opening is still allowed.
        QCOMPARE(r.Join(QStringLiteral("private"), kAnn, {}, {}, false, 159), R::Created);
        // Entering an existing conference with the public flag set is a join and not an opening.
        QCOMPARE(r.Join(QStringLiteral("two"), kBob, {}, {}, true, 159), R::Joined);
        // At 159 the openings at 100 and 130 are both less than 60 seconds old. At 160 the first
        // is exactly 60 old and no longer counts.
        QCOMPARE(open("three", 160), R::Created); // a minute after the first
        // Ann's openings at 130 and 160 fill her window again, but the count is kept per user, so
        // Bob may open.
        QCOMPARE(r.Join(QStringLiteral("four"), kBob, {}, {}, true, 160), R::Created);
    }

    void limitOptions()
    {
        CServerOptions o;
        QString message;
        int code = -1;
        // The configuration file is /dev/null, so the values checked below come from the arguments
        // alone.
        QVERIFY(o.Parse({"qvserverd", "--config", "/dev/null", "--conference-members", "7",
                         "--conference-name", "64", "--conferences-per-user", "3",
                         "--public-conferences", "0", "--conference-line", "4096"},
                        &message, &code));
        QCOMPARE(o.m_nConferenceMembers, 7);
        QCOMPARE(o.m_nConferenceNameLength, 64);
        QCOMPARE(o.m_nConferencesPerUser, 3);
        // Zero is a valid number of public conferences, while the loop below expects zero
        // conferences per user to be refused.
        QCOMPARE(o.m_nPublicConferences, 0);
        QCOMPARE(o.m_nConferenceLineBytes, 4096);
        // Each setting is tried on a fresh options object, so one refusal cannot cause the next.
        for (const char* bad : {"--conference-members=1", "--conferences-per-user=0",
                                "--conference-line=10", "--conference-name=many"}) {
            CServerOptions refused;
            QVERIFY2(!refused.Parse({"qvserverd", "--config", "/dev/null", bad}, &message, &code),
                     bad);
            QCOMPARE(code, 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestConferenceRegistry)
#include "tst_server_conference_registry.moc"
