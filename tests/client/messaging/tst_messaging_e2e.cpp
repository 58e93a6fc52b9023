// Two users with their messaging windows (offscreen) against the real qvserverd: a message to
// a user who is online, one to a user who is offline and opens it later, and the entire log
// with the receipts of both, from which one entry is removed.

#include "TwoUsers.h"

#include "messaging/widgets/LogDlg.h"
#include "messaging/LogRules.h"
#include "messaging/widgets/MessageTextView.h"
#include "messaging/widgets/SendMessageDlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>

using namespace TwoUsers;

class TestMessagingEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Packet::SetVersion(QStringLiteral("3.00"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void onlineOfflineAndTheLog()
    {
        Person ann(QStringLiteral("ann@example.org"));
        Person bob(QStringLiteral("bob@example.org"));
        QObject::connect(&bob.windows, &CMessagingWindows::heldMessageNoted,
                         [&](const QString& e) { bob.tray.append(e); });
        QObject::connect(&bob.windows, &CMessagingWindows::heldMessageCleared,
                         [&](const QString& e) { bob.tray.removeAll(e); });
        QVERIFY(ann.Register(m_server, bob.email));
        QVERIFY(bob.Register(m_server, ann.email));
        QVERIFY(ann.SignOn(m_server));
        QVERIFY(bob.SignOn(m_server));
        QTRY_VERIFY_WITH_TIMEOUT(ann.h.m_contacts.FindContact(bob.email, {})->m_bOnline, kWaitMs);

        // Online: bob sees ann writing, then her message; ann's row of bob goes from pending
        // to unread to nothing.
        QPointer<CSendMessageDlg> composer =
            ann.windows.OpenComposer({}, {}, {{bob.email, QStringLiteral("bob")}});
        QTRY_VERIFY_WITH_TIMEOUT(bob.EntryOf(ann.email)->IsTyping(), kWaitMs);
        // Under load bob's receipt can arrive before the composer is gone: record each state
        // ann's row of bob passes through instead of sampling it once.
        QList<bool> pendingSeen;
        const QMetaObject::Connection watch = QObject::connect(
            &ann.h.m_contacts, &CContactList::entriesChanged, [&](const QString& email) {
                if (email == bob.email)
                    pendingSeen << ann.EntryOf(bob.email)->IsPending();
            });
        QTest::keyClicks(composer->MessageEdit(), QStringLiteral("Hello online bob"));
        QTest::keyClick(composer->MessageEdit(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(composer.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(bob.MessageWindowsFrom(ann.email).size(), 1, kWaitMs);
        CMessageDlg* window = bob.MessageWindowsFrom(ann.email).first();
        QCOMPARE(window->TextView()->toPlainText(), QStringLiteral("Hello online bob"));
        QVERIFY(!bob.EntryOf(ann.email)->IsTyping());
        QTRY_COMPARE_WITH_TIMEOUT(ann.EntryOf(bob.email)->Unread(), UnreadIndicator::One, kWaitMs);
        QVERIFY(!ann.EntryOf(bob.email)->IsPending());
        QObject::disconnect(watch);
        QVERIFY(pendingSeen.contains(true)); // pending came before the receipt cleared it
        window->OnClose();
        QTRY_COMPARE_WITH_TIMEOUT(ann.EntryOf(bob.email)->Unread(), UnreadIndicator::None, kWaitMs);

        // Offline: the message waits on the server, is held at bob's next sign-on, and the
        // tray blinks for ann until bob opens it.
        bob.h.Session().LogOff();
        QTRY_VERIFY_WITH_TIMEOUT(!ann.h.m_contacts.FindContact(bob.email, {})->m_bOnline, kWaitMs);
        composer = ann.windows.OpenComposer({}, {}, {{bob.email, QStringLiteral("bob")}});
        composer->SendIfOfflineBox()->setChecked(true);
        QTest::keyClicks(composer->MessageEdit(), QStringLiteral("While you were away"));
        composer->accept();
        QTRY_VERIFY(composer.isNull());
        // The server answers ann's requests in order: once it lists who is online, it has
        // stored the message for bob.
        QVERIFY(ann.windows.Controller().BrowseOnline());
        QVERIFY(bob.SignOn(m_server));
        QTRY_COMPARE_WITH_TIMEOUT(bob.windows.Controller().HeldMessages().Count(), 1, kWaitMs);
        QCOMPARE(bob.tray, QStringList{ann.email});
        QVERIFY(bob.h.m_contacts.GetFlashingList().contains(ann.email));
        QVERIFY(bob.MessageWindowsFrom(ann.email).isEmpty());
        bob.windows.Controller().ShowHeldMessagesOf(ann.email);
        QCOMPARE(bob.MessageWindowsFrom(ann.email).size(), 1);
        QCOMPARE(bob.MessageWindowsFrom(ann.email).first()->TextView()->toPlainText(),
                 QStringLiteral("While you were away"));
        QVERIFY(bob.tray.isEmpty());

        // Ann's entire log: both messages, the first read, the second delivered.
        ann.windows.Controller().OpenLog(AllLogKey(), QString());
        CLogController* log = ann.windows.Controller().Logs().Find(AllLogKey());
        QVERIFY(log);
        QTRY_COMPARE_WITH_TIMEOUT(log->Model().rowCount(), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!log->IsMoreEnabled(), kWaitMs); // LOGDONE
        // Both went in the same second: find them by their text.
        const auto rowOf = [&log](const QString& text) {
            for (int row = 0; row < log->Model().rowCount(); ++row)
                if (log->Model().MessageText(row) == text)
                    return row;
            return -1;
        };
        const auto stateOf = [&](const QString& text) {
            return log->Model().Record(rowOf(text)).m_nState;
        };
        const auto iconOf = [&](const QString& text) {
            return log->Model().data(log->Model().index(rowOf(text), 0), CLogModel::kStateIconRole);
        };
        const QString first = QStringLiteral("Hello online bob");
        const QString second = QStringLiteral("While you were away");
        // Bob's receipt may reach the server after ann's request: then it arrives live.
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(second), int(CMessageRecord::kDelivered), kWaitMs);
        QCOMPARE(iconOf(second).toInt(), int(LogStateIcon::Delivered));
        QCOMPARE(stateOf(first), int(CMessageRecord::kRead));
        QCOMPARE(iconOf(first).toInt(), int(LogStateIcon::Seen));

        // Bob reads the second one: ann's open log follows.
        bob.MessageWindowsFrom(ann.email).first()->OnClose();
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(second), int(CMessageRecord::kRead), kWaitMs);

        // Remove the first message; a log opened afterwards no longer lists it.
        QPointer<CLogDlg> logWindow = CMessagingWindows::LogWindowOf(*log);
        log->Remove({rowOf(first)});
        logWindow->OnDone();
        QTRY_VERIFY(logWindow.isNull());
        ann.windows.Controller().OpenLog(AllLogKey(), QString());
        log = ann.windows.Controller().Logs().Find(AllLogKey());
        QTRY_VERIFY_WITH_TIMEOUT(!log->IsMoreEnabled(), kWaitMs);
        QCOMPARE(log->Model().rowCount(), 1);
        QCOMPARE(log->Model().MessageText(0), second);
    }

private:
    ServerProcess m_server;
};

QTEST_MAIN(TestMessagingEndToEnd)
#include "tst_messaging_e2e.moc"
