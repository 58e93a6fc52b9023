// The cluster's pure parts: the routing envelope's form (and its refusal of anything broken)
// and the presence registry's rules for stamps and leases.

#include "PresenceRegistry.h"
#include "RouteEnvelope.h"

#include <QtEndian>
#include <QtTest>

using Kind = CRouteEnvelope::Kind;
Q_DECLARE_METATYPE(CRouteEnvelope)

namespace {
CRouteUser User(const QString& email, quint64 stamp, bool away = false, QString text = {})
{
    CRouteUser u;
    u.m_strEmail = email;
    u.m_nStamp = stamp;
    u.m_bAway = away;
    u.m_strAwayText = std::move(text);
    return u;
}

CRouteEnvelope Envelope(Kind kind, QList<CRouteUser> users = {}, QByteArray wire = {})
{
    CRouteEnvelope e;
    e.m_eKind = kind;
    e.m_strNode = QStringLiteral("0123abcd");
    e.m_users = std::move(users);
    e.m_baWire = std::move(wire);
    return e;
}

QByteArray U32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}
} // namespace

class TestClusterUnits : public QObject
{
    Q_OBJECT
private slots:
    void envelopeRoundTrip_data()
    {
        QTest::addColumn<CRouteEnvelope>("envelope");
        const CRouteUser away = User(QStringLiteral("b@example.org"), 42, true,
                                     QStringLiteral("out for lunch, back at 2 \u00e9"));
        QTest::newRow("hello") << Envelope(Kind::Hello);
        QTest::newRow("heartbeat") << Envelope(Kind::Heartbeat);
        QTest::newRow("bye") << Envelope(Kind::Bye);
        QTest::newRow("sign-on") << Envelope(Kind::SignOn, {away});
        QTest::newRow("sign-off") << Envelope(Kind::SignOff, {User("a@example.org", 7)});
        QTest::newRow("no users") << Envelope(Kind::Users);
        QTest::newRow("users") << Envelope(Kind::Users, {away, User("c@x.org", 1)});
        QTest::newRow("deliver") << Envelope(Kind::Deliver, {User("b@example.org", 9)},
                                             QByteArray("packet bytes\0\1\2", 15));
    }
    void envelopeRoundTrip()
    {
        QFETCH(CRouteEnvelope, envelope);
        const std::optional<CRouteEnvelope> back = CRouteEnvelope::Decode(envelope.Encode());
        QVERIFY(back);
        QCOMPARE(back->m_eKind, envelope.m_eKind);
        QCOMPARE(back->m_strNode, envelope.m_strNode);
        QCOMPARE(back->m_users, envelope.m_users);
        QCOMPARE(back->m_baWire, envelope.m_baWire);
    }

    // Every cut of a sound envelope is refused, and so is anything after its end.
    void envelopeCutsAndTails()
    {
        const QByteArray whole =
            Envelope(Kind::Deliver, {User("b@example.org", 9, true, "t")}, "wire").Encode();
        for (qsizetype n = 0; n < whole.size(); ++n)
            QVERIFY2(!CRouteEnvelope::Decode(whole.left(n)), qPrintable(QString::number(n)));
        QVERIFY(!CRouteEnvelope::Decode(whole + 'x'));
        const QByteArray users = Envelope(Kind::Users, {User("a@x.org", 1)}).Encode();
        for (qsizetype n = 0; n < users.size(); ++n)
            QVERIFY(!CRouteEnvelope::Decode(users.left(n)));
    }

    void envelopeRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray hb = Envelope(Kind::Heartbeat).Encode();
        QByteArray magic = hb;
        magic[0] = 'X';
        QByteArray version = hb;
        version[2] = char(2);
        QByteArray kind = hb;
        kind[3] = char(99);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic") << magic;
        QTest::newRow("version") << version;
        QTest::newRow("unknown kind") << kind;
        const QByteArray head = hb.left(4);
        QTest::newRow("empty node id") << head + U32(0);
        QTest::newRow("node id with a dot") << head + U32(3) + "a.b";
        QTest::newRow("node id too long") << head + U32(65) + QByteArray(65, 'a');
        QTest::newRow("node length past the end") << head + U32(0xffffffffu) + "ab";
        // A list that claims more users than its bytes could hold is refused before any
        // memory is set aside for it.
        QByteArray users = Envelope(Kind::Users).Encode();
        users.chop(4);
        QTest::newRow("user count past the bytes") << users + U32(100000000) + QByteArray(40, 0);
        QByteArray flags = Envelope(Kind::SignOn, {User("a@x.org", 1)}).Encode();
        flags[flags.size() - 5] = char(0x80); // the flags byte sits before the empty text
        QTest::newRow("unknown flag") << flags;
        QTest::newRow("deliver without packet")
            << Envelope(Kind::Deliver, {User("a@x.org", 1)}).Encode();
        QTest::newRow("sign-on without address") << Envelope(Kind::SignOn, {User("", 1)}).Encode();
    }
    void envelopeRefusals()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!CRouteEnvelope::Decode(bytes));
    }

    // A later sign-on of the same user wins whatever order the news arrives in; a sign-off
    // ends only the session it names.
    void registryStampsDecide()
    {
        for (bool laterFirst : {false, true}) {
            CPresenceRegistry r(3000);
            const CRouteUser older = User("b@x.org", 100), newer = User("b@x.org", 200);
            if (laterFirst) {
                QVERIFY(r.SignOn("n2", newer, 0));
                QVERIFY(!r.SignOn("n1", older, 0));
            } else {
                QVERIFY(r.SignOn("n1", older, 0));
                QVERIFY(r.SignOn("n2", newer, 0));
            }
            QVERIFY(r.Find("b@x.org"));
            QCOMPARE(r.Find("b@x.org")->m_strNode, QStringLiteral("n2"));
            QVERIFY(!r.SignOff("n1", "b@x.org", 100)); // the replaced session's sign-off
            QVERIFY(r.Find("b@x.org"));
            // The old node's lease running out takes nothing of the user's newer session.
            r.Touch("n2", 5000);
            const auto gone = r.Expire(4000);
            QCOMPARE(gone.size(), 1);
            QCOMPARE(gone[0].m_strNode, QStringLiteral("n1"));
            QVERIFY(gone[0].m_users.isEmpty());
            QVERIFY(r.SignOff("n2", "b@x.org", 200));
            QVERIFY(!r.Find("b@x.org"));
        }
    }

    void registryLeases()
    {
        CPresenceRegistry r(3000);
        QVERIFY(r.Touch("n1", 0));
        QVERIFY(!r.Touch("n1", 0));
        r.SignOn("n1", User("a@x.org", 1), 0);
        r.SignOn("n1", User("b@x.org", 2), 0);
        r.SignOn("n2", User("c@x.org", 3), 0);
        QVERIFY(r.Expire(2999).isEmpty());
        r.Touch("n2", 2000); // heard again: its lease starts over
        const auto gone = r.Expire(3000);
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone[0].m_strNode, QStringLiteral("n1"));
        QStringList emails;
        for (const CRouteUser& u : gone[0].m_users)
            emails.append(u.m_strEmail);
        emails.sort();
        QCOMPARE(emails, QStringList({"a@x.org", "b@x.org"}));
        QVERIFY(!r.Find("a@x.org"));
        QVERIFY(r.Find("c@x.org"));
        QVERIFY(!r.Knows("n1"));
        // A node that says it leaves goes at once; a user signed on here leaves the registry.
        QCOMPARE(r.Forget("n2").m_users.size(), 1);
        r.SignOn("n3", User("d@x.org", 4), 0);
        r.Remove("d@x.org");
        QVERIFY(!r.Find("d@x.org"));
        QCOMPARE(r.UserCount(), 0);
        QVERIFY(r.Expire(100000).size() == 1); // n3, now empty
    }

    void stampsMoveForward()
    {
        CPresenceRegistry r(3000);
        const quint64 a = r.NextStamp(1000);
        QCOMPARE(a, quint64(1000));
        QVERIFY(r.NextStamp(1000) > a); // same millisecond
        r.Witness(5000);                // another node's clock is ahead
        QVERIFY(r.NextStamp(1200) > 5000);
        QVERIFY(r.NextStamp(-5) > 5000);
    }
};

QTEST_APPLESS_MAIN(TestClusterUnits)
#include "tst_server_cluster_units.moc"
