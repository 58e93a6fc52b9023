// The remembered password against a fake keyring: kept, read back, forgotten; without a
// keyring it is not remembered and the caller is told once.

#include "core/RememberedPassword.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Checks how a password is kept in, read from and removed from a keyring. The fake store holds
// secrets in a map and calls each completion before its method returns, so the tests need no event
// loop. Its failure status, set by a test beforehand, decides how requests end, and the signal
// spies count how often the user would be told.
class FakeSecretStore : public ISecretStore
{
public:
    // Any other status is passed on by reads and writes, and nothing is stored then.
    Status failure = Status::Ok; // Ok: a working keyring
    QMap<QString, QString> secrets;
    int writes = 0;

    void ReadSecret(const QString& name, ReadDone done) override
    {
        if (failure != Status::Ok)
            return done(failure, QString());
        if (!secrets.contains(name))
            return done(Status::NotFound, QString());
        done(Status::Ok, secrets.value(name));
    }
    void WriteSecret(const QString& name, const QString& secret, Done done) override
    {
        // Counted before the status is looked at, so failed attempts count too.
        ++writes;
        if (failure == Status::Ok)
            secrets.insert(name, secret);
        done(failure);
    }
    void DeleteSecret(const QString& name, Done done) override
    {
        // remove() returns the number of entries taken out, so an absent name gives NotFound. A
        // failing keyring also answers NotFound here, whatever its status.
        done(failure == Status::Ok && secrets.remove(name) ? Status::Ok : Status::NotFound);
    }
};

// Works only with a store that completes at once: the callback writes to a local variable, which
// is gone after the return. The start text tells "never called back" from an empty password.
QString ReadNow(CRememberedPassword& password)
{
    QString result = QStringLiteral("<not called>");
    password.Read([&](const QString& text) { result = text; });
    return result;
}

} // namespace

class TestRememberedPassword : public QObject
{
    Q_OBJECT

private slots:
    void keptReadAndForgotten()
    {
        FakeSecretStore store;
        CRememberedPassword password(store);
        QSignalSpy unavailable(&password, &CRememberedPassword::keyringUnavailable);

        // A secret that was never stored is reported as an empty text, not as an error.
        QCOMPARE(ReadNow(password), QString());
        password.Remember(QStringLiteral("p4ss word"));
        QCOMPARE(store.secrets.value(QStringLiteral("AutoPassword")), QStringLiteral("p4ss word"));
        QCOMPARE(ReadNow(password), QStringLiteral("p4ss word"));

        password.Remember(QString()); // an empty password forgets
        QVERIFY(store.secrets.isEmpty());
        password.Remember(QStringLiteral("x"));
        password.Forget();
        QCOMPARE(ReadNow(password), QString());
        QCOMPARE(unavailable.count(), 0);
        QVERIFY(!password.IsUnavailable());
    }

    void failuresTellTheUserOnce_data()
    {
        QTest::addColumn<ISecretStore::Status>("failure");
        QTest::addColumn<int>("told");
        QTest::newRow("no keyring") << ISecretStore::Status::Unavailable << 1;
        QTest::newRow("keyring failed") << ISecretStore::Status::Failed << 1;
        // A refusal is the user's own choice: no signal is sent and the keyring does not count as
        // unavailable.
        QTest::newRow("user refused") << ISecretStore::Status::Denied << 0;
    }

    void failuresTellTheUserOnce()
    {
        QFETCH(ISecretStore::Status, failure);
        QFETCH(int, told);
        FakeSecretStore store;
        store.failure = failure;
        CRememberedPassword password(store);
        QSignalSpy unavailable(&password, &CRememberedPassword::keyringUnavailable);

        password.Remember(QStringLiteral("secret"));
        password.Remember(QStringLiteral("secret"));
        QCOMPARE(store.writes, 2); // every sign-on tries again
        // Two failed writes give one signal at most, so repeated sign-ons do not repeat the
        // message.
        QCOMPARE(unavailable.count(), told);
        QCOMPARE(password.IsUnavailable(), told == 1);
        // The read fails with the same status, yet the callback still runs and gets an empty text.
        QCOMPARE(ReadNow(password), QString());
        QVERIFY(!CRememberedPassword::UnavailableText().isEmpty());
    }

    void lateCompletionAfterDestructionIsHarmless()
    {
        struct LateStore : FakeSecretStore
        {
            Done pending;
            void WriteSecret(const QString&, const QString&, Done done) override
            {
                // The completion is kept instead of run, so the test can choose the moment.
                pending = std::move(done);
            }
        } store;
        auto password = std::make_unique<CRememberedPassword>(store);
        password->Remember(QStringLiteral("secret"));
        QVERIFY(store.pending);
        // The order is the point: the password object dies first, then its completion arrives. The
        // store was declared earlier and still lives, so only the completion's link to its former
        // owner is put to the test.
        password.reset();
        store.pending(ISecretStore::Status::Unavailable);
    }
};

QTEST_GUILESS_MAIN(TestRememberedPassword)
#include "tst_RememberedPassword.moc"
