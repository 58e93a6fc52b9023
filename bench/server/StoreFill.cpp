// qvstorefill: grows a qvserverd store to a given size quickly, so the server's figures can be
// taken on a store that has lived for a while. It makes the users qvload signs on with (same
// address pattern and password) and a history of delivered messages between them, written
// straight through SQL in one transaction with the message indexes rebuilt at the end.
// Run it on a database that no server has open.

#include "SqliteDatabase.h"
#include "Packet.h"
#include "PasswordHasher.h"
#include "UserStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("qvstorefill - fill a qvserverd store"));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("database"), QStringLiteral("The store to fill."), QStringLiteral("path")},
        {QStringLiteral("users"), QStringLiteral("Users, as qvload names them (1000)."),
         QStringLiteral("n")},
        {QStringLiteral("messages"), QStringLiteral("Messages to add (1000000)."),
         QStringLiteral("n")},
        {QStringLiteral("prefix"), QStringLiteral("Account name prefix (load)."),
         QStringLiteral("text")},
        {QStringLiteral("password"), QStringLiteral("Password of every user (load-password)."),
         QStringLiteral("text")},
        {QStringLiteral("days"), QStringLiteral("The history spans this many days (30)."),
         QStringLiteral("n")},
    });
    p.process(app);
    const QString path = p.value(QStringLiteral("database"));
    if (path.isEmpty()) {
        std::fprintf(stderr, "qvstorefill: --database is required\n");
        return 2;
    }
    auto num = [&](const char* name, qint64 fallback) {
        const QString v = p.value(QString::fromLatin1(name));
        return v.isEmpty() ? fallback : v.toLongLong();
    };
    const int users = int(std::max<qint64>(2, num("users", 1000)));
    const qint64 messages = std::max<qint64>(0, num("messages", 1000000));
    const qint64 days = std::max<qint64>(1, num("days", 30));
    const QString prefix =
        p.isSet(QStringLiteral("prefix")) ? p.value(QStringLiteral("prefix")) : "load";
    const QString password =
        p.isSet(QStringLiteral("password")) ? p.value(QStringLiteral("password")) : "load-password";

    if (!CPasswordHasher::Initialise())
        return 1;
    QElapsedTimer clock;
    clock.start();
    try {
        CSqliteDatabase db;
        db.open(path);
        CUserStore store(db);
        // One hash for all: the users share a password, and the bench needs no salt per user.
        const QString hash =
            CPasswordHasher(CServerOptions::HashCost::Minimum, 1).HashNow(password.toUtf8());
        db.execScript("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; "
                      "PRAGMA cache_size=-1048576; BEGIN");
        for (int i = 0; i < users; ++i) {
            CUserRecord u;
            u.m_strEmail = QStringLiteral("%1%2@load.example").arg(prefix).arg(i);
            u.m_strNickname = QStringLiteral("User %1").arg(i);
            u.m_strPasswordHash = hash;
            store.CreateUser(u, 0);
        }
        qint64 firstId = 0, lastId = 0;
        {
            CQuery q(db, "SELECT min(id), max(id) FROM users WHERE email LIKE ?1");
            q.bindAll(prefix + QStringLiteral("%@load.example"));
            if (q.next()) {
                firstId = q.toInt(0);
                lastId = q.toInt(1);
            }
        }
        // A message as the server stores it: its wire form, about 470 bytes.
        Packet body;
        body.AddHeader(QStringLiteral("someone@load.example"), QStringLiteral("MESSAGE"),
                       QStringLiteral("other@load.example"));
        body.AddStringParam(QStringLiteral("1234567890123"));
        body.AddStringParam(QString());
        body.AddStringParam(QString(300, QLatin1Char('m')));
        body.AddStringParam(QString());
        QByteArray wire;
        body.MakeBuffer(wire);

        // The two log indexes are built once at the end, from sorted rows, as the schema
        // defines them.
        QByteArray indexes, drops;
        {
            CQuery idx(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                           "tbl_name = 'messages' AND sql IS NOT NULL AND sql NOT LIKE '%WHERE%'");
            while (idx.next()) {
                drops += "DROP INDEX " + idx.toText(0).toUtf8() + ";";
                indexes += idx.toText(1).toUtf8() + ";";
            }
        }
        db.execScript(drops.constData());
        qint64 base = 1;
        {
            CQuery b(db, "SELECT coalesce(max(id), 0) + 1 FROM messages");
            if (b.next())
                base = b.toInt(0);
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Senders spread over all users (a multiplicative hash of the row), each writing to
        // its next five users by number, as qvload's contact lists have it.
        CQuery q(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i + 1 < ?1) "
                     "INSERT INTO messages (id, sender_id, recipient_id, msgid, sent_at, state, "
                     "waiting, body) "
                     "SELECT ?7 + i, ?2 + (i * 2654435761) % ?3, "
                     "?2 + ((i * 2654435761) % ?3 + 1 + (i / ?3) % 5) % ?3, "
                     "CAST(i AS TEXT), ?4 + i * ?5 / ?1, 1, 0, ?6 FROM n");
        const qint64 span = days * 86400;
        q.bindAll(messages, firstId, lastId - firstId + 1, now - span, span, wire, base);
        q.exec();
        std::printf("%lld messages written in %.1f s; rebuilding the indexes\n", messages,
                    clock.elapsed() / 1000.0);
        std::fflush(stdout);
        db.execScript(indexes.constData());
        db.execScript("COMMIT; PRAGMA journal_mode=WAL;");
    } catch (const CDatabaseError& e) {
        std::fprintf(stderr, "qvstorefill: %s\n", e.what());
        return 1;
    }
    std::printf("done in %.1f s\n", clock.elapsed() / 1000.0);
    return 0;
}
