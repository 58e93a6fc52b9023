// Start-up: the protocol version comes first, the main window is owned by the hidden owner
// window, the program ends with the main window, and a missing keyring is told once with the
// password kept out of every file.

#include "app/widgets/QuorvantisApp.h"

#include "Packet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Runs the real application object inside a temporary home directory and checks what start-up has
// done by the time the main window is made. The subclass records the version, settings and owner
// at that moment and then hands over to the base class, so the real window is still created. One
// test goes through the whole of Run with a timer answering the dialogs, while the other two call
// only InitInstance. The environment is redirected once before all of them, and they share that
// directory.
class ObservedApp : public CQuorvantisApp
{
public:
    QString versionAtMainWindow;
    QString packetVersionAtMainWindow;
    bool storeOpenAtMainWindow = false;
    QWidget* ownerSeen = nullptr;
    // A QPointer becomes null when the window is deleted, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<QWidget> created;

    // Makes the protected base method callable. The qualified call bypasses the override below, so
    // nothing is recorded.
    QWidget* MakeMainWindow(QWidget* owner) { return CQuorvantisApp::CreateMainWindow(owner); }

protected:
    QWidget* CreateMainWindow(QWidget* owner) override
    {
        versionAtMainWindow = Packet::m_strStaticVersion;
        // Sends a packet through its wire form and back, so the version checked is the one that is
        // transmitted and not just the static field.
        Packet packet;
        packet.AddHeader(QStringLiteral("SERVER"), QStringLiteral("PING"));
        QByteArray wire;
        packet.MakeBuffer(wire);
        Packet copy;
        copy.FillFromBuffer(wire, 0);
        packetVersionAtMainWindow = copy.m_strVersion;
        storeOpenAtMainWindow = !Settings().FileName().isEmpty();
        ownerSeen = owner;
        created = CQuorvantisApp::CreateMainWindow(owner);
        return created;
    }
};

QList<QMessageBox*> OpenBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Closed boxes may still exist as top-level widgets, so only visible ones count.
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

} // namespace

class TestQuorvantisApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to happen before an application object opens its settings, or the tests would use
        // the real user's files.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
        // No session bus: no keyring can be reached.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void startUpOrderAndTheMainWindow()
    {
        // Clears the static version so that the value recorded later can only come from this
        // start-up.
        Packet::SetVersion(QString());
        ObservedApp app;
        // The first start's dialogs and the login dialog are cancelled, the quit question is
        // answered Yes.
        bool sawVisible = false;
        QTimer closer;
        // Keeps firing inside the nested event loops of modal dialogs, so each dialog is answered
        // within about 20 ms of appearing.
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, &app, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A QMessageBox is also a QDialog, so it must be tested first; otherwise the quit
            // question would be rejected and the window would stay open.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            } else if (auto* dlg = qobject_cast<QDialog*>(modal)) {
                dlg->reject();
            } else if (app.created) {
                sawVisible = sawVisible || app.created->isVisible();
                // Outside this slot: the quit question's loop must see this timer again.
                QTimer::singleShot(0, app.created, &QWidget::close);
            }
        });
        closer.start();
        QCOMPARE(app.Run(), 0); // returns once the main window is gone
        QVERIFY(sawVisible);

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
        // With a parent it is still a window of its own, not a child drawn inside the owner. The
        // parent also deletes it, so the test doesn't.
        QVERIFY(wnd->isWindow());
        QCOMPARE(wnd->parentWidget(), app.HiddenWindow());
        QCOMPARE(wnd->windowTitle(), QStringLiteral("Quorvantis"));
        QVERIFY(wnd->testAttribute(Qt::WA_DeleteOnClose));
    }

    void noKeyringIsToldOnceAndNothingIsWrittenInTheClear()
    {
        // Distinctive enough that finding it in a file can't be chance.
        const QString password = QStringLiteral("Zq7-unique-passw0rd");
        ObservedApp app;
        app.InitInstance();
        app.Settings().Set(SettingKey::SavePassword, 1);
        app.Settings().Set(SettingKey::AutoEmail, QStringLiteral("ann@example.org"));

        app.RememberedPassword().Remember(password);
        QTRY_VERIFY_WITH_TIMEOUT(app.RememberedPassword().IsUnavailable(), 20000);
        QTRY_COMPARE(OpenBoxes().size(), 1);
        QCOMPARE(OpenBoxes().first()->text(), CRememberedPassword::UnavailableText());

        app.RememberedPassword().Remember(password);
        // A placeholder that differs from the expected empty answer, so the wait below ends only
        // when the callback has really run.
        QString readBack = QStringLiteral("<pending>");
        app.RememberedPassword().Read([&](const QString& text) { readBack = text; });
        QTRY_COMPARE_WITH_TIMEOUT(readBack, QString(), 20000);
        // Still one box after a second Remember and a Read, so the failure is reported only the
        // first time.
        QCOMPARE(OpenBoxes().size(), 1);

        // Hidden files and subdirectories are included, because settings and data may be stored in
        // either.
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int seen = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY2(!text.contains(password.toUtf8()), qPrintable(file.fileName()));
            QVERIFY2(!text.contains(QByteArrayLiteral("AutoPassword")),
                     qPrintable(file.fileName()));
            ++seen;
        }
        // Without this an empty directory would pass the loop above with nothing checked.
        QVERIFY(seen >= 1); // the settings file itself was checked
        for (QMessageBox* box : OpenBoxes())
            box->close();
    }
};

QTEST_MAIN(TestQuorvantisApp)
#include "tst_QuorvantisApp.moc"
