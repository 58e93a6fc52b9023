// File transfer through the server: offers, pulled blocks, confirmations and cancels relayed
// between two signed-on users, "SERVER CANCELLED" when one of them goes, and everything that
// is not part of a transfer in flight left unrelayed.

#include "ServerTestBase.h"

#include "TransferPackets.h"

using namespace TransferPackets;

namespace {
const QString kServer = QStringLiteral("SERVER");

// Both have handled all that was sent to the server before, and received all it sent them.
bool Settled(ServerTestClient& a, ServerTestClient& b)
{
    return a.roundTrip() && b.roundTrip() && a.roundTrip();
}
} // namespace

class TestServerTransfer : public ServerTestBase
{
    Q_OBJECT

    // a has offered b the files, b has accepted them and asked for each one's first block.
    static bool Running(ServerTestClient& a, ServerTestClient& b, const QStringList& paths)
    {
        QList<OfferedFile> files;
        for (const QString& path : paths)
            files.append({path, path.section(u'/', -1), 2 * kBlockBytes});
        SendOffer(a, b.email(), files);
        if (!b.waitFor(kOffer))
            return false;
        for (const QString& path : paths) {
            SendRequest(b, a.email(), path, kBlockBytes);
            if (!a.waitFor(kRequest))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }

    void offerBlocksAndConfirmationRelayed()
    {
        auto a = user("alice");
        auto b = user("bob");
        QVERIFY(a && b);
        const QString big = QStringLiteral("/home/alice/big.bin");
        const QString empty = QStringLiteral("/home/alice/empty");
        // The stated count is not trusted, and the broken triple at the end is not a file;
        // the from-field claims to be bob, but the offer is alice's.
        Packet offer;
        offer.AddHeader(b->email(), kOffer, b->email());
        offer.AddLongParam(1000);
        offer.AddStringParam(kKey);
        for (const OfferedFile& f : {OfferedFile{big, QStringLiteral("big.bin"), 120000},
                                     OfferedFile{empty, QStringLiteral("empty"), 0}}) {
            offer.AddStringParam(f.m_strPath);
            offer.AddStringParam(f.m_strName);
            offer.AddLongParam(f.m_nSize);
        }
        offer.AddStringParam(QStringLiteral("/home/alice/half"));
        a->send(offer);
        auto got = b->waitFor(kOffer);
        QVERIFY(got);
        QCOMPARE(got->m_strFrom, a->email());
        QCOMPARE(got->m_strTo, b->email());
        QCOMPARE(got->ParamCount(), 8);
        QCOMPARE(got->GetLongAtIndex(0), 2);
        QCOMPARE(got->GetStringAtIndex(1), kKey);
        QCOMPARE(got->GetStringAtIndex(2), big);
        QCOMPARE(got->GetStringAtIndex(3), QStringLiteral("big.bin"));
        QCOMPARE(got->GetLongAtIndex(4), 120000);
        QCOMPARE(got->GetStringAtIndex(5), empty);
        QCOMPARE(got->GetLongAtIndex(7), 0);

        // The empty file is confirmed at once.
        b->send(a->email(), kConfirm, {empty, kKey});
        auto confirm = a->waitFor(kConfirm);
        QVERIFY(confirm);
        QCOMPARE(confirm->m_strFrom, b->email());
        QCOMPARE(ServerTestClient::strings(*confirm), QStringList({empty, kKey}));

        // Two full blocks and the rest, each pulled by its own request.
        QByteArray received;
        for (const qint32 wanted : {kBlockBytes, kBlockBytes, 20000}) {
            SendRequest(*b, a->email(), big, wanted);
            auto request = a->waitFor(kRequest);
            QVERIFY(request);
            QCOMPARE(request->m_strFrom, b->email());
            QCOMPARE(request->GetStringAtIndex(0), big);
            QCOMPARE(request->GetStringAtIndex(1), kKey);
            QCOMPARE(request->GetLongAtIndex(2), wanted);
            SendBlock(*a, b->email(), big, Bytes(wanted, char(received.size())));
            auto block = b->waitFor(kBlock);
            QVERIFY(block);
            QCOMPARE(block->m_strFrom, a->email());
            QCOMPARE(block->GetStringAtIndex(0), big);
            QCOMPARE(block->GetStringAtIndex(1), kKey);
            QByteArray bytes;
            block->GetByteArrayAtIndex(2, bytes);
            QCOMPARE(bytes, Bytes(wanted, char(received.size())));
            QCOMPARE(block->GetLongAtIndex(3), wanted);
            received += bytes;
        }
        QCOMPARE(received.size(), 120000);
        b->send(a->email(), kConfirm, {big, kKey});
        QVERIFY(a->waitFor(kConfirm));

        // The transfer is over: nothing more of it is relayed.
        SendRequest(*b, a->email(), big, kBlockBytes);
        SendBlock(*a, b->email(), big, Bytes(10, 'x'));
        QVERIFY(Settled(*a, *b));
        QVERIFY(!a->has(kRequest));
        QVERIFY(!b->has(kBlock));
    }

    void askingForMoreThanABlockIsAskingForABlock()
    {
        auto a = user("alice");
        auto b = user("bob");
        QVERIFY(a && b);
        const QString path = QStringLiteral("/f");
        SendOffer(*a, b->email(), {{path, QStringLiteral("f"), 10000000}});
        QVERIFY(b->waitFor(kOffer));
        SendRequest(*b, a->email(), path, 10000000);
        auto request = a->waitFor(kRequest);
        QVERIFY(request);
        QCOMPARE(request->GetLongAtIndex(2), kBlockBytes);
    }

    void cancelsBothWays()
    {
        auto a = user("alice");
        auto b = user("bob");
        QVERIFY(a && b);
        const QString f1 = QStringLiteral("/one"), f2 = QStringLiteral("/two");
        QVERIFY(Running(*a, *b, {f1, f2}));
        const QString receiverCancelled = QStringLiteral("Receiver cancelled");
        const QString senderCancelled = QStringLiteral("Sender cancelled");
        b->send(a->email(), kCancel, {kKey, f1, receiverCancelled});
        auto cancel = a->waitFor(kCancel);
        QVERIFY(IsCancel(cancel.get(), b->email(), f1, receiverCancelled));
        a->send(b->email(), kCancel, {kKey, f2, senderCancelled});
        cancel = b->waitFor(kCancel);
        QVERIFY(IsCancel(cancel.get(), a->email(), f2, senderCancelled));

        // Both ended: their blocks, requests and repeated cancels go nowhere.
        SendBlock(*a, b->email(), f1, Bytes(100, 'a'));
        SendRequest(*b, a->email(), f2, kBlockBytes);
        a->send(b->email(), kCancel, {kKey, f1, senderCancelled});
        QVERIFY(Settled(*a, *b));
        QVERIFY(!b->has(kBlock) && !b->has(kCancel));
        QVERIFY(!a->has(kRequest));
    }

    void serverCancelsWhenAnEndGoes()
    {
        const QString path = QStringLiteral("/movie.mkv");
        // Sign-off of the sender while the receiver pulls.
        auto a = user("alice");
        auto b = user("bob");
        QVERIFY(a && b);
        QVERIFY(Running(*a, *b, {path}));
        a->send(kServer, QStringLiteral("LOGOFF"));
        QVERIFY(IsCancel(b->waitFor(kCancel).get(), a->email(), path, kServerCancelled));

        // The receiver's connection drops: the sender hears it from the receiver's address.
        auto c = user("carol");
        auto d = user("dave");
        QVERIFY(c && d);
        QVERIFY(Running(*c, *d, {path}));
        d->close();
        QVERIFY(IsCancel(c->waitFor(kCancel).get(), d->email(), path, kServerCancelled));

        // A newer sign-on elsewhere ends the session the transfer ran in.
        auto e = user("erin");
        auto f = user("frank");
        QVERIFY(e && f);
        QVERIFY(Running(*e, *f, {path}));
        ServerTestClient again(f->email());
        QVERIFY(again.connectTo(m_server.port()));
        QVERIFY(again.signOn(password()));
        QVERIFY(IsCancel(e->waitFor(kCancel).get(), f->email(), path, kServerCancelled));

        // Nothing of the cancelled transfers goes on.
        SendBlock(*c, d->email(), path, Bytes(10, 'c'));
        SendRequest(again, e->email(), path, kBlockBytes);
        QVERIFY(again.roundTrip());
        QVERIFY(Settled(*c, *e));
        QVERIFY(!e->has(kRequest));
    }

    void offerNobodyAnswersIsCancelledBackFileByFile()
    {
        auto a = user("alice");
        auto offline = offlineUser("olivia");
        QVERIFY(a && offline);
        const QStringList paths = {QStringLiteral("/a"), QStringLiteral("/b"),
                                   QStringLiteral("/c")};
        QList<OfferedFile> files;
        for (const QString& p : paths)
            files.append({p, p.mid(1), 5});
        const QString nobody = QStringLiteral("nobody@example.org");
        for (const QString& to : {offline->email(), nobody, a->email()}) {
            SendOffer(*a, to, files);
            for (const QString& p : paths)
                QVERIFY2(IsCancel(a->waitFor(kCancel).get(), to, p, kServerCancelled),
                         qPrintable(to));
        }
        QVERIFY(a->roundTrip());
        QVERIFY(!a->has(kCancel) && !a->has(kOffer));

        // The receiver signs off before answering.
        auto b = user("bob");
        QVERIFY(b);
        SendOffer(*a, b->email(), files);
        QVERIFY(b->waitFor(kOffer));
        b->send(kServer, QStringLiteral("LOGOFF"));
        for (const QString& p : paths)
            QVERIFY(IsCancel(a->waitFor(kCancel).get(), b->email(), p, kServerCancelled));
    }

    void strayTransferMessagesAreDropped()
    {
        auto a = user("alice");
        auto b = user("bob");
        auto c = user("carol");
        QVERIFY(a && b && c);
        const QString path = QStringLiteral("/offered");
        QVERIFY(Running(*a, *b, {path}));
        const QString other = QStringLiteral("/not-offered");
        SendBlock(*a, b->email(), other, Bytes(10, '1'));                     // path not offered
        SendBlock(*a, b->email(), path, Bytes(10, '2'), QStringLiteral("k")); // unknown key
        SendBlock(*c, b->email(), path, Bytes(10, '3'));                      // not the sender
        SendBlock(*b, a->email(), path, Bytes(10, '4'));                      // the wrong way
        SendRequest(*c, a->email(), path, 10);                                // not the receiver
        c->send(a->email(), kConfirm, {path, kKey});
        c->send(b->email(), kCancel, {kKey, path, QStringLiteral("Sender cancelled")});
        // The answer to the one request and the block a queued send reads ahead are relayed;
        // a third block nobody asked for is not.
        SendBlock(*a, b->email(), path, Bytes(kBlockBytes, '5'));
        SendBlock(*a, b->email(), path, Bytes(kBlockBytes, '6'));
        SendBlock(*a, b->email(), path, Bytes(kBlockBytes, '7'));
        QVERIFY(c->roundTrip());
        QVERIFY(Settled(*a, *b));
        QCOMPARE(b->countOf(kBlock), 2);
        for (const char seed : {'5', '6'}) {
            auto block = b->waitFor(kBlock, 0);
            QVERIFY(block);
            QByteArray bytes;
            block->GetByteArrayAtIndex(2, bytes);
            QCOMPARE(bytes, Bytes(kBlockBytes, seed));
        }
        QVERIFY(!b->has(kCancel));
        QVERIFY(!a->has(kRequest) && !a->has(kConfirm) && !a->has(kCancel));
    }

    void oversizedBlockEndsTheTransfer()
    {
        auto a = user("alice");
        auto b = user("bob");
        QVERIFY(a && b);
        const QString path = QStringLiteral("/huge");
        QVERIFY(Running(*a, *b, {path}));
        SendBlock(*a, b->email(), path, Bytes(200000, 'h'));
        QVERIFY(IsCancel(a->waitFor(kCancel).get(), b->email(), path, kServerCancelled));
        QVERIFY(IsCancel(b->waitFor(kCancel).get(), a->email(), path, kServerCancelled));
        QVERIFY(!b->has(kBlock));
    }

    void blockedPairsExchangeNoTransfers()
    {
        auto a = user("alice");
        auto b = user("bob");
        auto c = user("carol");
        QVERIFY(a && b && c);
        b->send(kServer, QStringLiteral("ADDBLOCKED"), {a->email()});
        QVERIFY(b->waitFor(QStringLiteral("NEXTPREF")));
        const QString path = QStringLiteral("/x");
        SendOffer(*a, b->email(), {{path, QStringLiteral("x"), 10}});
        // As for a user who is not there: the sender's queue must not wait for an answer.
        QVERIFY(IsCancel(a->waitFor(kCancel).get(), b->email(), path, kServerCancelled));
        QVERIFY(Settled(*a, *b));
        QVERIFY(!b->has(kOffer));

        // Blocked in the middle of a transfer: it ends for both.
        QVERIFY(Running(*a, *c, {path}));
        c->send(kServer, QStringLiteral("ADDBLOCKED"), {a->email()});
        QVERIFY(c->waitFor(QStringLiteral("NEXTPREF")));
        SendBlock(*a, c->email(), path, Bytes(100, 'b'));
        QVERIFY(IsCancel(a->waitFor(kCancel).get(), c->email(), path, kServerCancelled));
        QVERIFY(IsCancel(c->waitFor(kCancel).get(), a->email(), path, kServerCancelled));
        QVERIFY(!c->has(kBlock));
    }

    void offersBeyondTheLimitsAreCancelledBack()
    {
        ServerProcess limited(ServerProcess::Options{
            false, {QStringLiteral("--max-transfers-per-user"), QStringLiteral("2")}});
        QVERIFY(limited.start());
        auto client = [&](const char* name) {
            auto c = std::make_unique<ServerTestClient>(freshEmail(name));
            if (!c->connectTo(limited.port()) ||
                c->registerUser(QString::fromLatin1(name), password()) != QLatin1String("OK") ||
                !c->signOn(password()))
                return std::unique_ptr<ServerTestClient>();
            return c;
        };
        auto a = client("alice");
        auto b = client("bob");
        QVERIFY(a && b);
        SendOffer(*a, b->email(), {{QStringLiteral("/1"), QStringLiteral("1"), 1}});
        QVERIFY(b->waitFor(kOffer));
        const QStringList more = {QStringLiteral("/2"), QStringLiteral("/3")};
        SendOffer(*a, b->email(),
                  {{more[0], QStringLiteral("2"), 1}, {more[1], QStringLiteral("3"), 1}});
        for (const QString& p : more)
            QVERIFY(IsCancel(a->waitFor(kCancel).get(), b->email(), p, kServerCancelled));
        QVERIFY(Settled(*a, *b));
        QVERIFY(!b->has(kOffer));
        // Once the first is done there is room again.
        b->send(a->email(), kConfirm, {QStringLiteral("/1"), kKey});
        QVERIFY(a->waitFor(kConfirm));
        SendOffer(*a, b->email(),
                  {{more[0], QStringLiteral("2"), 1}, {more[1], QStringLiteral("3"), 1}});
        QVERIFY(b->waitFor(kOffer));
    }
};

QTEST_GUILESS_MAIN(TestServerTransfer)
#include "tst_server_transfer.moc"
