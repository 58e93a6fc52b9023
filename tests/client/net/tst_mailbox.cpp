// The mailbox between the threads: order, wake-ups, the idle drain and re-entrant draining.

#include "net/MailboxItem.h"

#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Drains its mailbox on every wake-up and records the values in the order handled.
class Receiver : public QObject
{
public:
    Mailbox m_mailbox{this};
    QList<qint32> m_listValues;
    int m_nWakeUps = 0;
    std::function<void(qint32)> m_onItem;

    bool event(QEvent* e) override
    {
        if (e->type() != Mailbox::WakeEventType())
            return QObject::event(e);
        ++m_nWakeUps;
        Drain();
        return true;
    }
    void Drain()
    {
        m_mailbox.Drain([this](MailboxItem& item) {
            m_listValues.append(item.m_nValue);
            if (m_onItem)
                m_onItem(item.m_nValue);
        });
    }
};

QList<qint32> Range(qint32 count)
{
    QList<qint32> values;
    for (qint32 i = 0; i < count; ++i)
        values.append(i);
    return values;
}

} // namespace

class TestMailbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wakeEventHasItsNumber() { QCOMPARE(int(Mailbox::WakeEventType()), Mailbox::kWakeMailbox); }

    void itemsFromAnotherThreadArriveInOrder()
    {
        Receiver receiver;
        constexpr qint32 kCount = 5000;
        std::unique_ptr<QThread> poster(QThread::create([&receiver] {
            for (qint32 i = 0; i < kCount; ++i)
                receiver.m_mailbox.Post(MailboxItem(1, i));
        }));
        poster->start();
        QVERIFY(poster->wait(10000));
        QTRY_COMPARE(receiver.m_listValues.size(), kCount);
        QCOMPARE(receiver.m_listValues, Range(kCount));
        // Posts that found a wake-up pending shared it.
        QVERIFY(receiver.m_nWakeUps < kCount);
        QVERIFY(receiver.m_mailbox.IsEmpty());
    }

    void noItemIsLeftBehindAWakeUp()
    {
        // Items posted while the receiver drains are handled by that drain or the next one.
        Receiver receiver;
        receiver.m_onItem = [&receiver](qint32 value) {
            if (value < 20)
                receiver.m_mailbox.Post(MailboxItem(1, value + 1));
        };
        receiver.m_mailbox.Post(MailboxItem(1, 0));
        QTRY_COMPARE(receiver.m_listValues, Range(21));
    }

    void reentrantDrainKeepsOrder()
    {
        // A handler that runs a nested loop (a modal dialog) lets the next items through first.
        Receiver receiver;
        receiver.m_onItem = [&receiver](qint32 value) {
            if (value == 0)
                receiver.Drain();
        };
        for (qint32 i = 0; i < 4; ++i)
            receiver.m_mailbox.Post(MailboxItem(1, i));
        QTRY_COMPARE(receiver.m_listValues, Range(4));
    }

    void drainInSlicesLeavesTheRestWithAWakeUp()
    {
        // A drain whose time is up stops after the item under way; a wake-up is posted for the
        // rest, so the receiver's other events run in between and nothing is lost.
        Receiver receiver;
        for (qint32 i = 0; i < 5; ++i)
            receiver.m_mailbox.Post(MailboxItem(1, i));
        QCoreApplication::removePostedEvents(&receiver, Mailbox::WakeEventType());
        const int handled = receiver.m_mailbox.Drain(
            [&receiver](MailboxItem& item) { receiver.m_listValues.append(item.m_nValue); },
            QDeadlineTimer(0));
        QCOMPARE(handled, 1);
        QCOMPARE(receiver.m_mailbox.Size(), 4);
        QTRY_COMPARE(receiver.m_listValues, Range(5)); // the posted wake-up takes the rest
        QVERIFY(receiver.m_nWakeUps >= 1);
    }

    void idleDrainWithoutWakeUp()
    {
        Receiver receiver;
        receiver.m_mailbox.SetReceiver(nullptr); // no wake-up events at all
        QEventLoop loop;
        receiver.m_onItem = [&loop](qint32) { loop.quit(); };
        Mailbox::DrainWhenIdle(&receiver, [&receiver] { receiver.Drain(); });
        receiver.m_mailbox.Post(MailboxItem(1, 7));
        // A real event loop, which blocks when idle; the timer only bounds a failing run.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(receiver.m_listValues, QList<qint32>{7});
        QCOMPARE(receiver.m_nWakeUps, 0);
    }

    void replacingDropsWaitingItemsAtomically()
    {
        Mailbox mailbox;
        for (qint32 i = 0; i < 6; ++i)
            mailbox.Post(MailboxItem(i % 2 ? 2 : 1, i));
        mailbox.PostReplacing([](const MailboxItem& item) { return item.m_nCode == 2; },
                              MailboxItem(3, 99));
        QList<qint32> values;
        while (auto item = mailbox.Take())
            values.append(item->m_nValue);
        QCOMPARE(values, (QList<qint32>{0, 2, 4, 99}));
    }
};

QTEST_GUILESS_MAIN(TestMailbox)
#include "tst_mailbox.moc"
