// The program on a real desktop accessibility stack: a private X server, a private session bus,
// at-spi2-core's bus launcher and registry, and the real quorvantis on the xcb platform. An
// assistive tool's questions come over the accessibility bus: all properties of an object at
// once, each property alone, the whole tree walked child by child, and malformed property
// calls. The program must answer every one and stay up.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A libexec program is not on PATH, so it is named in full and checked with exists() instead of
// findExecutable().
const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr int kStartMs = 30000;

// How AT-SPI points at an object: the bus name of the program that owns it and the object's path
// there. The field order follows the D-Bus signature (so).
struct ObjectRef
{
    QString m_strService;
    QDBusObjectPath m_path;
};

// Reads the fields in the order they have on the wire; the structure must be opened and closed
// around them or the extraction loses its place.
const QDBusArgument& operator>>(const QDBusArgument& arg, ObjectRef& ref)
{
    arg.beginStructure();
    arg >> ref.m_strService >> ref.m_path;
    arg.endStructure();
    return arg;
}

// The tests only read references, but qDBusRegisterMetaType needs both operators to exist.
QDBusArgument& operator<<(QDBusArgument& arg, const ObjectRef& ref)
{
    arg.beginStructure();
    arg << ref.m_strService << ref.m_path;
    arg.endStructure();
    return arg;
}

} // namespace

// The macro specialises a Qt template and so must stand at global scope; this is why the unnamed
// namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(ObjectRef)

namespace {

// The value of a property as it came over the bus, in a form that compares.
QVariant Plain(const QVariant& value)
{
    // Get answers with its value wrapped in a QDBusVariant, while the map from GetAll holds the
    // value itself. Taking off the wrapper lets the two be compared.
    QVariant v = value;
    if (v.canConvert<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    // A structure arrives as an undecoded QDBusArgument, which does not compare by content. An
    // object reference is therefore turned into text such as ":1.7
    // /org/a11y/atspi/accessible/root"; other signatures pass through unchanged.
    if (v.canConvert<QDBusArgument>()) {
        const auto arg = v.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("(so)")) {
            ObjectRef ref;
            arg >> ref;
            return ref.m_strService + QLatin1Char(' ') + ref.m_path.path();
        }
    }
    return v;
}

} // namespace

class TestAtSpiBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void getAllAnswersWhatGetAnswers();
    void malformedPropertyCallsAreRefused();

private:
    QProcess* Start(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env);
    QDBusMessage Call(const QString& path, const QString& iface, const QString& member,
                      const QVariantList& args);
    void ExpectAlive();

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_listProcesses; // started in this order
    // Borrowed from m_listProcesses, and valid until cleanupTestCase clears that list.
    QProcess* m_pClient = nullptr;
    QString m_strA11yAddress;
    QString m_strClient; // the client's name on the accessibility bus
};

// Returns null when the program cannot be started, and only started processes enter the list. The
// list owns the process; the pointer stays good when the vector grows, because that moves the
// unique_ptr and not the QProcess.
QProcess* TestAtSpiBridge::Start(const QString& program, const QStringList& args,
                                 const QProcessEnvironment& env)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // Errors show up in the test's own output, while standard output stays readable here, as the
    // session bus needs for its address.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, args);
    if (!process->waitForStarted())
        return nullptr;
    m_listProcesses.push_back(std::move(process));
    return m_listProcesses.back().get();
}

void TestAtSpiBridge::initTestCase()
{
    qDBusRegisterMetaType<ObjectRef>();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // A skip in initTestCase skips the test functions of the whole class, so a machine without
    // these programs reports no failure.
    if (xvfb.isEmpty() || daemon.isEmpty() || !QFileInfo::exists(kLauncher))
        QSKIP("needs Xvfb, dbus-daemon and at-spi2-core's bus launcher");
    QVERIFY(m_dir.isValid());
    // The directory also serves as XDG_RUNTIME_DIR, which has to be accessible to its owner alone.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The children must not inherit the caller's platform choice or session bus. Home, config and
    // cache go to the temporary directory, so the run neither reads nor changes the user's own
    // settings.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));

    // A display number nobody holds; Xvfb gives up at once if another took it meanwhile.
    QProcess* x = nullptr;
    QString display;
    // Starting from the process id lets parallel runs begin at different displays: id 1234 gives
    // 60 + 34 = 94. Numbers with a lock file are passed over, and the search ends at 399.
    for (int n = 60 + QCoreApplication::applicationPid() % 200; !x && n < 400; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        x = Start(xvfb,
                  {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                   QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")},
                  env);
        // The socket is the sign that clients can connect. The wait also ends when Xvfb exits, so
        // a lost race for the number does not cost the full timeout.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (x && !QTest::qWaitFor(
                     [&] { return QFileInfo::exists(socket) || x->state() != QProcess::Running; },
                     kStartMs))
            QFAIL("Xvfb did not start");
        // The process that gave up is the last one in the list. It is taken out before the next
        // try, and x goes back to null so that the loop continues.
        if (x && x->state() != QProcess::Running) {
            m_listProcesses.pop_back();
            x = nullptr;
            continue;
        }
        display = QStringLiteral(":%1").arg(n);
    }
    QVERIFY2(x, "no free display");
    env.insert(QStringLiteral("DISPLAY"), display);

    // The session bus, private to this test.
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    {
        // The inner block closes the file, and so flushes it, before the daemon is started and
        // reads it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                  "Configuration 1.0//EN\" \"http://www.freedesktop.org/standards/"
                                  "dbus/1.0/busconfig.dtd\"><busconfig><type>session</type>"
                                  "<listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" "
                                  "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>")
                       .arg(m_dir.path())
                       .toUtf8());
    }
    // With --nofork the daemon stays the process started here, so cleanupTestCase can stop it;
    // --print-address=1 writes its address to standard output, where it is read below.
    QProcess* bus = Start(daemon,
                          {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")},
                          env);
    QVERIFY(bus);
    QVERIFY(bus->waitForReadyRead(kStartMs));
    const QString sessionAddress = QString::fromUtf8(bus->readLine()).trimmed();
    QVERIFY(!sessionAddress.isEmpty());
    // Set before the launcher and the client are started, so that both of them meet on this bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);

    // The accessibility bus, as a desktop session starts it, with assistive tools switched on.
    QVERIFY(Start(kLauncher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")},
                  env));
    QDBusConnection session =
        QDBusConnection::connectToBus(sessionAddress, QStringLiteral("test-session"));
    QVERIFY(session.isConnected());
    // The launcher needs time to take its name on the session bus. The macro evaluates the lambda
    // again on each try, so the question is repeated until an address comes back.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QDBusReply<QString> address = session.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            m_strA11yAddress = address.isValid() ? address.value() : QString();
            return !m_strA11yAddress.isEmpty();
        }(),
        kStartMs);
    // The connection outlives this local variable: QtDBus keeps it under its name, and Call finds
    // it again as "test-a11y".
    QDBusConnection a11y =
        QDBusConnection::connectToBus(m_strA11yAddress, QStringLiteral("test-a11y"));
    QVERIFY(a11y.isConnected());

    // QV_BUILD_BIN must hold the directory of the built program; when it is unset the path becomes
    // "/quorvantis" and the start check below fails.
    const QString program = qEnvironmentVariable("QV_BUILD_BIN") + QStringLiteral("/quorvantis");
    QProcessEnvironment clientEnv = env;
    clientEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_pClient =
        Start(program, {QStringLiteral("--profile"), m_dir.filePath(QStringLiteral("profile"))},
              clientEnv);
    QVERIFY(m_pClient);

    // The client is the one whose application object is called Quorvantis.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QDBusReply<QStringList> names = a11y.interface()->registeredServiceNames();
            for (const QString& name : names.value()) {
                // Unique names begin with a colon and stay with one connection for its whole life,
                // so the name kept in m_strClient cannot pass to another process.
                if (!name.startsWith(QLatin1Char(':')))
                    continue;
                QDBusMessage get =
                    QDBusMessage::createMethodCall(name, kRoot, kProperties, QStringLiteral("Get"));
                get << kAccessible << QStringLiteral("Name");
                // Two seconds at most for each name, so that one connection that does not answer
                // cannot use up the whole of kStartMs.
                const QDBusMessage reply = a11y.call(get, QDBus::Block, 2000);
                if (reply.type() == QDBusMessage::ReplyMessage &&
                    Plain(reply.arguments().value(0)) == QStringLiteral("Quorvantis")) {
                    m_strClient = name;
                    return true;
                }
            }
            return false;
        }(),
        kStartMs);
}

void TestAtSpiBridge::cleanupTestCase()
{
    // The client first, then the services it used, the X server last.
    for (auto it = m_listProcesses.rbegin(); it != m_listProcesses.rend(); ++it) {
        (*it)->terminate();
        // A process that has not ended five seconds after terminate is killed, so that it does not
        // outlive the test.
        if (!(*it)->waitForFinished(5000)) {
            (*it)->kill();
            (*it)->waitForFinished();
        }
    }
    m_listProcesses.clear();
}

// Blocks for up to ten seconds. A refusal or a timeout comes back as an ErrorMessage and does not
// fail the test here, so callers check the type themselves. Works only after initTestCase has
// opened the connection and found m_strClient.
QDBusMessage TestAtSpiBridge::Call(const QString& path, const QString& iface, const QString& member,
                                   const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_strClient, path, iface, member);
    call.setArguments(args);
    return QDBusConnection(QStringLiteral("test-a11y")).call(call, QDBus::Block, 10000);
}

void TestAtSpiBridge::ExpectAlive()
{
    // A running process may still hang, so a property is also fetched over the bus. A failed check
    // returns from this helper alone: the test is marked as failed, but its caller carries on.
    QCOMPARE(m_pClient->state(), QProcess::Running);
    const QDBusMessage name =
        Call(kRoot, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    QCOMPARE(name.type(), QDBusMessage::ReplyMessage);
}

void TestAtSpiBridge::getAllAnswersWhatGetAnswers()
{
    // Every object of every window, walked from the application down.
    QStringList pending{kRoot};
    QSet<QString> seen;
    int named = 0;
    while (!pending.isEmpty()) {
        const QString path = pending.takeFirst();
        // An object can be reached more than once, and each is asked only once. The limit bounds
        // the walk: past 2000 objects the rest of the queue is emptied without further calls.
        if (seen.contains(path) || seen.size() > 2000)
            continue;
        seen.insert(path);
        const QDBusMessage all = Call(path, kProperties, QStringLiteral("GetAll"), {kAccessible});
        QVERIFY2(all.type() == QDBusMessage::ReplyMessage,
                 qPrintable(path + QLatin1String(": ") + all.errorMessage()));
        // Decodes the reply into name and value pairs; a structure such as Parent stays a
        // QDBusArgument inside them, which Plain resolves below.
        const QVariantMap props = qdbus_cast<QVariantMap>(all.arguments().value(0));
        for (const QString& property : {QStringLiteral("Name"), QStringLiteral("Description"),
                                        QStringLiteral("Parent"), QStringLiteral("ChildCount")}) {
            const QDBusMessage one =
                Call(path, kProperties, QStringLiteral("Get"), {kAccessible, property});
            QCOMPARE(one.type(), QDBusMessage::ReplyMessage);
            // Comes before the comparison so that a property left out of GetAll is reported by
            // object and name, not as a puzzling difference in values.
            QVERIFY2(props.contains(property), qPrintable(path + QLatin1Char(' ') + property));
            QCOMPARE(Plain(props.value(property)), Plain(one.arguments().value(0)));
        }
        if (!props.value(QStringLiteral("Name")).toString().isEmpty())
            ++named;
        // The count comes from the GetAll answer, and each index from 0 to one below it must yield
        // a reply.
        const int children = props.value(QStringLiteral("ChildCount")).toInt();
        for (int i = 0; i < children; ++i) {
            const QDBusMessage child =
                Call(path, kAccessible, QStringLiteral("GetChildAtIndex"), {i});
            QCOMPARE(child.type(), QDBusMessage::ReplyMessage);
            const auto ref = qdbus_cast<ObjectRef>(child.arguments().value(0));
            // Call always addresses m_strClient, so a path that belongs to another service cannot
            // be followed from here.
            if (ref.m_strService == m_strClient)
                pending << ref.m_path.path();
        }
    }
    // The main window and its controls, not only the application object.
    QVERIFY2(seen.size() > 10, qPrintable(QString::number(seen.size())));
    // The loop checks only what it finds, so a bare or nameless tree would pass it. These two
    // minimums make sure that there was something to compare.
    QVERIFY(named > 5);
    ExpectAlive();

    // An interface the object does not have is an error, not a crash.
    const QDBusMessage none =
        Call(kRoot, kProperties, QStringLiteral("GetAll"), {QStringLiteral("org.a11y.atspi.Text")});
    QCOMPARE(none.type(), QDBusMessage::ErrorMessage);
    // The counterpart: the root does have this interface, so the same call must succeed and carry
    // real properties.
    const QDBusMessage app = Call(kRoot, kProperties, QStringLiteral("GetAll"),
                                  {QStringLiteral("org.a11y.atspi.Application")});
    QCOMPARE(app.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(qdbus_cast<QVariantMap>(app.arguments().value(0)).value(QStringLiteral("ToolkitName")),
             QVariant(QStringLiteral("Qt")));
    ExpectAlive();
}

void TestAtSpiBridge::malformedPropertyCallsAreRefused()
{
    // One bad call: the method of the Properties interface and the arguments it is sent with.
    struct Case
    {
        const char* member;
        QVariantList args;
    };
    // GetAll takes an interface, Get an interface and a property, Set those two and a value. The
    // first four rows leave out arguments; the last has the right number but an integer where the
    // interface name belongs.
    const QList<Case> cases{
        {"GetAll", {}},
        {"Get", {kAccessible}},
        {"Get", {}},
        {"Set", {kAccessible, QStringLiteral("Name")}},
        {"Get", {42, QStringLiteral("Name")}},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = Call(kRoot, kProperties, QString::fromLatin1(c.member), c.args);
        QVERIFY2(reply.type() == QDBusMessage::ErrorMessage, c.member);
        // A timeout is an ErrorMessage too; the exact name shows that the program itself looked at
        // the arguments and turned them down.
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        // Asked after each case, so a crash is pinned to the call that caused it.
        ExpectAlive();
    }
}

// The test process opens no window itself, so a QCoreApplication is enough and no display is
// needed before Xvfb runs.
QTEST_GUILESS_MAIN(TestAtSpiBridge)
#include "tst_AtSpiBridge.moc"
