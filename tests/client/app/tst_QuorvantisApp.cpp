// Start-up: the protocol version comes first, the main window is owned by the hidden owner
// window, the program ends with the main window, and a missing keyring is told once with the
// password kept out of every file.

#include "app/widgets/QuorvantisApp.h"

#include "Packet.h"
#include "session/SessionWnd.h"
#include "shell/widgets/MainDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Takes a snapshot of the start-up state at the moment the application asks for its main window,
// then lets the base class build the real one. The tests compare the snapshot afterwards, when the
// window itself may already be gone.
class ObservedApp : public CQuorvantisApp
{
public:
    using CQuorvantisApp::CQuorvantisApp;
    QString versionAtMainWindow;
    QString packetVersionAtMainWindow;
    bool storeOpenAtMainWindow = false;
    QWidget* ownerSeen = nullptr;
    // Turns null when the window is deleted, so a test can tell deleted from merely hidden without
    // touching a dead pointer.
    QPointer<QWidget> created;

    // The qualified call skips the override below, so a test gets the real window and the snapshot
    // fields stay untouched.
    QWidget* MakeMainWindow(QWidget* owner) { return CQuorvantisApp::CreateMainWindow(owner); }

protected:
    QWidget* CreateMainWindow(QWidget* owner) override
    {
        versionAtMainWindow = Packet::m_strStaticVersion;
        // Writes a packet to bytes and parses it back, so the version recorded is the one that
        // travels on the wire and not only the static the line above reads.
        Packet packet;
        packet.AddHeader(QStringLiteral("SERVER"), QStringLiteral("PING"));
        QByteArray wire;
        packet.MakeBuffer(wire);
        Packet copy;
        copy.FillFromBuffer(wire, 0);
        packetVersionAtMainWindow = copy.m_strVersion;
        storeOpenAtMainWindow = !Settings().FileName().isEmpty();
        ownerSeen = owner;
        // Runs after the snapshot, so nothing the base class does while building the window can
        // alter what was recorded.
        created = CQuorvantisApp::CreateMainWindow(owner);
        return created;
    }
};

// Message boxes on screen now. The visibility test matters because topLevelWidgets() also returns
// hidden widgets, such as a closed box that has not been deleted yet.
QList<QMessageBox*> OpenBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

} // namespace

// The slots run in the order declared and each builds its own application objects. They share the
// one temporary home, except the last, which brings its own profile directory.
class TestQuorvantisApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // These must be set before a test constructs its application, because the settings path is
        // expected under this home: config/Quorvantis/Quorvantis.ini.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
        // No session bus: no keyring can be reached.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void startUpOrderAndTheMainWindow()
    {
        // Empties the static version first, so the "3.00" checked below can only have been set
        // during this start-up.
        Packet::SetVersion(QString());
        CommandLine::Options options;
        options.server = ServerAddress(QStringLiteral("qv.example"), 25111);
        ObservedApp app(options);
        ServerAddress fixedServer;
        // The first start's dialogs and the login dialog are cancelled, the quit question is
        // answered Yes.
        bool sawVisible = false;
        // Run() blocks until the main window is gone, so everything the user would do has to come
        // from this timer. It also keeps firing inside the nested loops of modal dialogs, and each
        // tick deals only with whatever is on top.
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, &app, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // QMessageBox is itself a QDialog, so it has to be tried first. Otherwise the quit
            // question would be rejected instead of answered Yes and the window would stay open.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // button() gives null for a box without a Yes button; such a box is simply
                // accepted.
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            } else if (auto* dlg = qobject_cast<QDialog*>(modal)) {
                dlg->reject();
            } else if (app.created) {
                // Reached only when no modal widget is up. The flag latches, so one visible tick
                // is enough even though the window is hidden and deleted later.
                sawVisible = sawVisible || app.created->isVisible();
                // Read while the window lives, since the session is reached through it. If the
                // cast never succeeded, fixedServer would keep its default value and the
                // comparison after Run() would fail.
                if (auto* mainDlg = qobject_cast<CMainDlg*>(app.created.data()))
                    fixedServer = mainDlg->Session().FixedServer();
                // Outside this slot: the quit question's loop must see this timer again.
                QTimer::singleShot(0, app.created, &QWidget::close);
            }
        });
        closer.start();
        QCOMPARE(app.Run(), 0); // returns once the main window is gone
        QVERIFY(sawVisible);
        QCOMPARE(fixedServer, options.server); // the session got the run's server

        QCOMPARE(app.versionAtMainWindow, QStringLiteral("3.00"));
        QCOMPARE(app.packetVersionAtMainWindow, QStringLiteral("3.00"));
        QVERIFY(app.storeOpenAtMainWindow);
        QVERIFY(app.created.isNull()); // deleted on close
        QCOMPARE(app.ownerSeen, app.HiddenWindow());
        QVERIFY(!app.HiddenWindow()->isVisible());
        QCOMPARE(app.HiddenWindow()->windowTitle(), QStringLiteral("Quorvantis Hidden Window"));
        QCOMPARE(app.Settings().FileName(), m_home.filePath("config/Quorvantis/Quorvantis.ini"));
    }

    void mainWindowOwnedByTheHiddenWindow()
    {
        ObservedApp app;
        app.InitInstance();
        QWidget* wnd = app.MakeMainWindow(app.HiddenWindow());
        // A widget with a parent is normally drawn inside it. Being a window and having a parent
        // at once is what makes the hidden window an owner rather than a container.
        QVERIFY(wnd->isWindow());
        QCOMPARE(wnd->parentWidget(), app.HiddenWindow());
        QCOMPARE(wnd->windowTitle(), QStringLiteral("Quorvantis"));
        QVERIFY(wnd->testAttribute(Qt::WA_DeleteOnClose));
    }

    void noKeyringIsToldOnceAndNothingIsWrittenInTheClear()
    {
        // An unusual string, so finding it in a file cannot be a coincidence.
        const QString password = QStringLiteral("Zq7-unique-passw0rd");
        ObservedApp app;
        app.InitInstance();
        app.Settings().Set(SettingKey::SavePassword, 1);
        app.Settings().Set(SettingKey::AutoEmail, QStringLiteral("ann@example.org"));

        app.RememberedPassword().Remember(password);
        // The refusal arrives asynchronously; the macro keeps the event loop turning while it
        // waits, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(app.RememberedPassword().IsUnavailable(), 20000);
        QTRY_COMPARE(OpenBoxes().size(), 1);
        QCOMPARE(OpenBoxes().first()->text(), CRememberedPassword::UnavailableText());

        app.RememberedPassword().Remember(password);
        // Differs from the empty string expected below, so the comparison passes only once the
        // callback has really run.
        QString readBack = QStringLiteral("<pending>");
        app.RememberedPassword().Read([&](const QString& text) { readBack = text; });
        QTRY_COMPARE_WITH_TIMEOUT(readBack, QString(), 20000);
        // Still the first box: neither the second Remember() nor the Read() added another.
        QCOMPARE(OpenBoxes().size(), 1);

        // Hidden files and subdirectories are included, so the config and data directories under
        // the home are searched as well as the home itself.
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int seen = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY2(!text.contains(password.toUtf8()), qPrintable(file.fileName()));
            // The setting's name must be absent too, so even an encoded password stored under it
            // would fail the test.
            QVERIFY2(!text.contains(QByteArrayLiteral("AutoPassword")),
                     qPrintable(file.fileName()));
            ++seen;
        }
        QVERIFY(seen >= 1); // the settings file itself was checked
        for (QMessageBox* box : OpenBoxes())
            box->close();
    }

    void keyringNoticeWaitsForOtherBoxesAndIsSaidOncePerProfile()
    {
        // Both application objects below use this directory, so what the first one stores is what
        // the second one starts from.
        QTemporaryDir profile;
        CommandLine::Options options;
        options.profileDir = profile.path();
        {
            // The inner scope destroys this application before the next one opens the same
            // profile.
            ObservedApp app(options);
            app.InitInstance();
            QCOMPARE(app.Settings().FileName(), CommandLine::ProfileSettingsFile(profile.path()));
            QVERIFY(app.Settings().FileName().startsWith(profile.path() + QLatin1Char('/')));
            app.Settings().Set(SettingKey::SavePassword, 1);
            app.Settings().Set(SettingKey::AutoLogon, 1);

            // A password box is up when the keyring refuses, as right after the login's OK.
            QDialog login;
            auto* password = new QLineEdit(&login);
            auto* ok = new QPushButton(QStringLiteral("OK"), &login);
            ok->setDefault(true);
            connect(ok, &QPushButton::clicked, &login, &QDialog::accept);
            // Starts as the failing value, so the check after exec() passes only if the slot got
            // as far as computing it.
            bool toldTooEarly = true;
            // Queued before exec(), so it runs inside the dialog's own loop, with the password box
            // already modal.
            QTimer::singleShot(0, &login, [&] {
                app.RememberedPassword().Remember(QStringLiteral("pw"));
                QTRY_VERIFY_WITH_TIMEOUT(app.RememberedPassword().IsUnavailable(), 20000);
                toldTooEarly = app.KeyringNotice() != nullptr || !OpenBoxes().isEmpty();
                // Return in the line edit presses the default button, OK, which accepts the dialog
                // and ends exec().
                QTest::keyClick(password, Qt::Key_Return); // meant for the password box
            });
            QCOMPARE(login.exec(), int(QDialog::Accepted));
            QVERIFY(!toldTooEarly);
            // Told, and the boxes stop offering what cannot work here.
            QCOMPARE(app.Settings().Get(SettingKey::SavePassword), 0);
            QCOMPARE(app.Settings().Get(SettingKey::AutoLogon), 0);
            QCOMPARE(app.Settings().Get(SettingKey::KeyringNoticeGiven), 1);

            // Once the box has closed: a notice that takes no focus and no Return.
            QTRY_VERIFY(app.KeyringNotice() && app.KeyringNotice()->isVisible());
            QMessageBox* notice = app.KeyringNotice();
            QCOMPARE(notice->text(), CRememberedPassword::UnavailableText());
            QCOMPARE(notice->windowModality(), Qt::NonModal);
            QVERIFY(notice->testAttribute(Qt::WA_ShowWithoutActivating));
            auto* button = qobject_cast<QPushButton*>(notice->button(QMessageBox::Close));
            QVERIFY(button);
            QVERIFY(!button->isDefault());
            // Both properties must be off: in a dialog, an auto-default button can still act on
            // Return when no other button is the default.
            QVERIFY(!button->autoDefault());
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            notice->close();
            // The accessor must go back to null after the close, which may take a turn of the
            // event loop.
            QTRY_VERIFY(!app.KeyringNotice());
        }
        {
            // The next start with the same profile has nothing new to say, and a Save Password
            // the user ticked again stays ticked.
            ObservedApp again(options);
            again.InitInstance();
            again.Settings().Set(SettingKey::SavePassword, 1);
            again.RememberedPassword().Remember(QStringLiteral("pw"));
            QTRY_VERIFY_WITH_TIMEOUT(again.RememberedPassword().IsUnavailable(), 20000);
            QVERIFY(!again.KeyringNotice());
            QVERIFY(OpenBoxes().isEmpty());
            // The first run reset this setting to 0 when it gave its notice. Here the notice was
            // already given, so the refusal leaves the 1 alone.
            QCOMPARE(again.Settings().Get(SettingKey::SavePassword), 1);
        }
    }
};

// Creates the one QApplication before any slot runs, which is why the tests can construct several
// application objects in turn.
QTEST_MAIN(TestQuorvantisApp)
#include "tst_QuorvantisApp.moc"
