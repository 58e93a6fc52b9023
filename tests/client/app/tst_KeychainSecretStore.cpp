// The keyring store itself. Run plainly, there is no session bus and nothing may be kept;
// run through with_keyring.sh, a private keyring must keep, return and delete the password.

#include "app/widgets/KeychainSecretStore.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the password store in two surroundings, chosen by an environment variable: with no
// keyring every request must fail, with a private one the secret must come back and be deletable.
// Requests answer through callbacks, so the helpers start one, run the event loop until it has
// answered, and leave the result in an Outcome. In each run one of the two tests skips itself.
// Both end by searching the files under the home folder for the secret in plain text.
constexpr int kKeyringBound = 20000; // ms; the keyring answers over D-Bus

// Only the presence of the variable counts; even an empty value selects the keyring run.
bool WithKeyring()
{
    return qEnvironmentVariableIsSet("QV_TEST_KEYRING");
}

// Good for one request: done is never set back, so a second wait on the same object would end at
// once with the old result.
struct Outcome
{
    bool done = false;
    ISecretStore::Status status = ISecretStore::Status::Failed;
    QString secret;
};

} // namespace

class TestKeychainSecretStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // The callback writes through a reference, so out must live until the answer comes. A timeout
    // leaves only this helper, which is why callers check the status themselves.
    void Write(CKeychainSecretStore& store, const QString& secret, Outcome& out)
    {
        store.WriteSecret(QStringLiteral("AutoPassword"), secret, [&out](ISecretStore::Status s) {
            out.done = true;
            out.status = s;
        });
        QTRY_VERIFY_WITH_TIMEOUT(out.done, kKeyringBound);
    }

    void Read(CKeychainSecretStore& store, Outcome& out)
    {
        store.ReadSecret(QStringLiteral("AutoPassword"),
                         [&out](ISecretStore::Status s, const QString& text) {
                             out.done = true;
                             out.status = s;
                             out.secret = text;
                         });
        QTRY_VERIFY_WITH_TIMEOUT(out.done, kKeyringBound);
    }

    void VerifyNotInAnyFile(const QString& folder, const QByteArray& secret)
    {
        // Without the Hidden flag, dot files would be passed over.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.fileName().endsWith(QLatin1String(".keyring")))
                continue; // the keyring's own encrypted file
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret), qPrintable(file.fileName()));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Done before any store exists. In the keyring run the environment stays as it was given,
        // since the keyring is reached through it.
        if (!WithKeyring()) {
            qputenv("HOME", m_home.path().toLocal8Bit());
            qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
            qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }

    void withoutKeyringNothingIsKept()
    {
        if (WithKeyring())
            QSKIP("a keyring is running");
        CKeychainSecretStore store(QStringLiteral("Quorvantis test"));
        Outcome written;
        Write(store, QStringLiteral("no-keyring-Secret-1"), written);
        // Any status but Ok will do, as the exact kind of failure is not laid down.
        QVERIFY(written.status != ISecretStore::Status::Ok);
        Outcome read;
        Read(store, read);
        QVERIFY(read.status != ISecretStore::Status::Ok);
        QCOMPARE(read.secret, QString());
        VerifyNotInAnyFile(m_home.path(), "no-keyring-Secret-1");
    }

    void keyringKeepsReturnsAndDeletes()
    {
        if (!WithKeyring())
            QSKIP("needs the private keyring of with_keyring.sh");
        // The settings file's name is part of the service name, which keeps the entries of
        // different settings files apart.
        const QString service = QStringLiteral("Quorvantis ") + CSettingsStore().FileName();
        CKeychainSecretStore store(service);
        CRememberedPassword password(store);

        Outcome written;
        Write(store, QStringLiteral("real-keyring-Secret-2"), written);
        QCOMPARE(written.status, ISecretStore::Status::Ok);
        bool done = false;
        QString back;
        // Written through the store but read through CRememberedPassword, so this also shows that
        // both use the same key.
        password.Read([&](const QString& text) {
            back = text;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, kKeyringBound);
        QCOMPARE(back, QStringLiteral("real-keyring-Secret-2"));

        // Another store for another settings file does not see it.
        CKeychainSecretStore other(QStringLiteral("Quorvantis /elsewhere/Quorvantis.ini"));
        Outcome foreign;
        Read(other, foreign);
        QCOMPARE(foreign.status, ISecretStore::Status::NotFound);

        Outcome deleted;
        store.DeleteSecret(QStringLiteral("AutoPassword"), [&deleted](ISecretStore::Status s) {
            deleted.done = true;
            deleted.status = s;
        });
        QTRY_VERIFY_WITH_TIMEOUT(deleted.done, kKeyringBound);
        QCOMPARE(deleted.status, ISecretStore::Status::Ok);
        Outcome gone;
        Read(store, gone);
        // NotFound, not just any failure: the keyring answered and the entry is gone.
        QCOMPARE(gone.status, ISecretStore::Status::NotFound);
        // Takes HOME from the environment, because m_home is not the home folder in this run.
        VerifyNotInAnyFile(qEnvironmentVariable("HOME"), "real-keyring-Secret-2");
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_KeychainSecretStore.moc"
