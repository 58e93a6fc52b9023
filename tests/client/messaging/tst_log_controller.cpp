// A log window's behaviour against a recording host: paging behind the wait dialog, Get All,
// LOGDONE, held-message mode, removal, Done's receipts, opened rows, and the registry.

#include "MessagingFixtures.h"
#include "messaging/LogController.h"

#include <QtTest>

using namespace MessagingFixtures;

namespace {
// Drives a log controller through a host that writes packets down and turns the modal wait into a
// plain function call. A slot sets m_onWait and then calls Shown(), More() or GetAll(). The
// controller posts its request and enters the wait, where the callback feeds it pages or LOGDONE,
// and it answers with another request or by closing the wait. The callback must therefore be in
// place before the call that waits. The last slots cover the registry, which finds logs by key and
// passes state changes on to them.
const QString kMe = QStringLiteral("me@x");
const QString kAnn = QStringLiteral("ann@x");

// Records what the log sends; the wait dialog runs `onWait`, which may deliver pages the way
// the dispatcher does while the dialog's loop runs.
class RecordingHost : public ILogHost
{
public:
    // Keeps a line of text and not the packet, so nothing depends on the packet living on after
    // the call. The line holds command, addressee and parameters.
    void PostPacket(const Packet& packet) override { m_sent << Describe(packet); }
    // The waiting flag is raised before the callback, because the controller lowers it through
    // CloseWaitDialog() while the callback runs. An answer that closed the wait counts as success
    // even with m_bCancel set; without one, m_bCancel decides.
    bool RunWaitDialog() override
    {
        ++m_nWaits;
        m_bWaiting = true;
        if (m_onWait) {
            m_onWait();
        }
        // Read before the flag is cleared on the next line; afterwards a closed wait and an
        // abandoned one would look the same.
        const bool closed = !m_bWaiting;
        m_bWaiting = false;
        return closed || !m_bCancel;
    }
    void CloseWaitDialog() override { m_bWaiting = false; }

    QStringList m_sent;
    int m_nWaits = 0;
    bool m_bWaiting = false;
    bool m_bCancel = false; // the user cancels a wait that no answer closed
    std::function<void()> m_onWait;
};

// A message to me at 12:minute UTC on a fixed day. The minute decides its place in the log, and
// the id is repeated in the text.
std::unique_ptr<CMessageRecord> Received(const QString& from, const QString& id, int state = 0,
                                         int minute = 0)
{
    return std::make_unique<CMessageRecord>(
        kMe, kMe, from, QDateTime(QDate(2026, 5, 1), QTime(12, minute), QTimeZone::utc()), state,
        *StoredMessage(from, kMe, id, QStringLiteral("text ") + id));
}

// Makes n messages from Ann in state 1. Ids count on from firstMinute while the minute wraps at
// 60, since QTime takes no minute above 59: Page(30, 30) gives p30 to p59.
RecordList Page(int n, int firstMinute)
{
    RecordList records;
    for (int i = 0; i < n; ++i) {
        records.push_back(
            Received(kAnn, QStringLiteral("p%1").arg(firstMinute + i), 1, (firstMinute + i) % 60));
    }
    return records;
}

// The callback the controller uses for sender names. It supplies fixed names, whatever contact the
// log is for.
QString SenderOf(const CMessageRecord& record)
{
    return LogSenderText(record, QStringLiteral("Me"), QStringLiteral("Ann"));
}
} // namespace

class TestLogController : public QObject
{
    Q_OBJECT

private slots:
    void firstShowLoadsPagesUntilEnoughEntries();
    void emptyPagesKeepAskingUntilLogDone();
    void cancelledWaitStopsPaging();
    void getAllFetchesUntilLogDone();
    void entireLogHasGetAllDisabled();
    void heldModeListsHandedRecords();
    void removeDoneAndOpenedRows();
    void connectionLossStopsTheLog();
    void registryFindsAndMarks();
};

void TestLogController::firstShowLoadsPagesUntilEnoughEntries()
{
    RecordingHost host;
    CLogController log(kAnn, QStringLiteral("Ann"), kMe, host, SenderOf);
    QCOMPARE(log.Caption(), QStringLiteral("Log for Ann (ann@x)"));
    int pages = 0;
    // Runs inside the wait. After 30 records the controller asks again, and after 60 it has its 50
    // and closes the wait, which ends the loop. The bound of 5 keeps a wait that is never closed
    // from looping forever.
    host.m_onWait = [&] {
        // The server pages 30 at a time; 50 are wanted.
        while (host.m_bWaiting && pages < 5) {
            log.OnLogPage(Page(30, pages * 30));
            ++pages;
        }
    };
    log.Shown();
    QCOMPARE(pages, 2);
    QCOMPARE(host.m_sent, (QStringList{"REQUESTLOG SERVER ann@x", "REQUESTNEXTLOG SERVER ann@x"}));
    QCOMPARE(log.Model().rowCount(), 60);
    QCOMPARE(log.Model().SenderText(0), QStringLiteral("Ann (ann@x)"));
    // Shown again: nothing is loaded a second time.
    log.Shown();
    // One wait covered both pages, and the second Shown() did not open another.
    QCOMPARE(host.m_nWaits, 1);
}

void TestLogController::emptyPagesKeepAskingUntilLogDone()
{
    RecordingHost host;
    CLogController log(kAnn, QString(), kMe, host, SenderOf);
    // An empty page brings the log no nearer to its target, so each is answered by a further
    // request. LOGDONE is what ends the wait.
    host.m_onWait = [&] {
        log.OnLogPage({});
        log.OnLogPage({});
        log.OnLogDone();
    };
    log.Shown();
    QCOMPARE(host.m_sent.size(), 3); // REQUESTLOG, then one REQUESTNEXTLOG per empty page
    QVERIFY(!host.m_bWaiting);
    // After LOGDONE there is nothing left to fetch, so both fetching buttons are off. Removing
    // does not depend on the server having more.
    QVERIFY(!log.IsMoreEnabled());
    QVERIFY(!log.IsGetAllEnabled());
    QVERIFY(log.IsRemoveEnabled());
}

void TestLogController::cancelledWaitStopsPaging()
{
    RecordingHost host;
    // No callback is set, so no answer arrives and the wait reports a cancel.
    host.m_bCancel = true;
    CLogController log(kAnn, QString(), kMe, host, SenderOf);
    log.Shown();
    QCOMPARE(host.m_sent.size(), 1);
    // A late page after the cancel is listed, but asks for nothing more.
    log.OnLogPage(Page(3, 0));
    QCOMPARE(log.Model().rowCount(), 3);
    QCOMPARE(host.m_sent.size(), 1);
    // More asks for the next page again.
    host.m_bCancel = false;
    host.m_onWait = [&] { log.OnLogDone(); };
    // The log goes on from where it stopped: More sends the request for the next page and does not
    // start over with REQUESTLOG.
    log.More();
    QCOMPARE(host.m_sent.last(), QStringLiteral("REQUESTNEXTLOG SERVER ann@x"));
}

void TestLogController::getAllFetchesUntilLogDone()
{
    RecordingHost host;
    CLogController log(kAnn, QString(), kMe, host, SenderOf);
    // The first show ends at once without records, so the 120 rows counted later come from Get All
    // alone. The sent list is cleared for the same reason.
    host.m_onWait = [&] { log.OnLogDone(); };
    log.Shown();
    host.m_sent.clear();
    int pages = 0;
    host.m_onWait = [&] {
        for (; pages < 3; ++pages) {
            // The pages start at 0, 40 and 80 % 60 = 20, so some ids occur twice. The log still
            // lists all 3 * 40 rows, as it does not filter repeats.
            log.OnLogPage(Page(40, pages * 40 % 60));
        }
        log.OnLogDone();
    };
    log.GetAll();
    QVERIFY(!log.IsGetAllEnabled());
    QVERIFY(!log.IsMoreEnabled());
    QCOMPARE(log.Model().rowCount(), 120);
    // The first request and one per page, though far more than 50 came.
    QCOMPARE(host.m_sent.size(), 4);
    QVERIFY(!host.m_bWaiting);
}

void TestLogController::entireLogHasGetAllDisabled()
{
    RecordingHost host;
    const CLogController log(AllLogKey(), QString(), kMe, host, SenderOf);
    QCOMPARE(log.Caption(), QStringLiteral("Entire Log"));
    // The log of all contacts starts with Get All disabled, before anything was fetched, and can
    // be read on with More.
    QVERIFY(!log.IsGetAllEnabled());
    QVERIFY(log.IsMoreEnabled());
}

void TestLogController::heldModeListsHandedRecords()
{
    RecordingHost host;
    CLogController log(HeldMessagesLogKey(), QString(), kMe, host, SenderOf);
    QVERIFY(log.IsHeldMode());
    QCOMPARE(log.Caption(), QStringLiteral("New Messages"));
    QVERIFY(!log.IsRemoveEnabled() && !log.IsMoreEnabled() && !log.IsGetAllEnabled());
    RecordList records;
    records.push_back(Received(kAnn, QStringLiteral("a"), 0, 1));
    // A message from myself among the held ones: it is listed and its sender reported, but no
    // receipt goes out for it.
    records.push_back(Received(kMe, QStringLiteral("self"), 0, 2));
    records.push_back(Received(kAnn, QStringLiteral("b"), 0, 3));
    // The log takes the records over and returns their senders, each named once in order of
    // appearance. Receipts are sent at this point, before the window is shown.
    QCOMPARE(log.HandOver(std::move(records)), (QStringList{kAnn, kMe}));
    QCOMPARE(host.m_sent, (QStringList{"MESSAGERECEIVED ann@x a", "MESSAGERECEIVED ann@x b"}));
    // Handed-over records wait outside the model until Shown() lists them.
    QCOMPARE(log.Model().rowCount(), 0);
    log.Shown();
    QCOMPARE(host.m_nWaits, 0); // nothing is fetched
    QCOMPARE(log.Model().rowCount(), 3);
    // Handed over while open: listed at once.
    RecordList more;
    more.push_back(Received(kAnn, QStringLiteral("c"), 0, 4));
    log.HandOver(std::move(more));
    QCOMPARE(log.Model().rowCount(), 4);
    QCOMPARE(log.Model().Record(0).MessageId(), QStringLiteral("c"));
}

void TestLogController::removeDoneAndOpenedRows()
{
    RecordingHost host;
    CLogController log(kAnn, QString(), kMe, host, SenderOf);
    host.m_onWait = [&] {
        // Ids p0 to p10 lie between 12:00 and 12:10, and the own message is from the next day.
        // Newest first, row 0 is "mine", row 1 is p10 and row 11 is p0.
        RecordList records = Page(11, 0);
        records.push_back(std::make_unique<CMessageRecord>(
            kMe, kAnn, kMe, QDateTime(QDate(2026, 5, 2), QTime(9, 0), QTimeZone::utc()), 0,
            *StoredMessage(kMe, kAnn, QStringLiteral("mine"), QStringLiteral("to ann"))));
        log.OnLogPage(std::move(records));
        log.OnLogDone();
    };
    log.Shown();
    host.m_sent.clear();

    // Row 0 is the newest: the user's own message.
    QVERIFY(!log.RowOpened(0));
    // Opening a received message returns true and sends a receipt to its sender, unlike the own
    // message above.
    QVERIFY(log.RowOpened(1));
    QCOMPARE(host.m_sent, QStringList{"MESSAGERECEIVED ann@x p10"});
    host.m_sent.clear();

    log.Remove({});
    QVERIFY(host.m_sent.isEmpty());
    // Eleven entries do not fit one packet: the first takes ten, from p10 on, and the second
    // carries p0 alone.
    log.Remove({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    QCOMPARE(host.m_sent.size(), 2);
    QVERIFY(host.m_sent[0].startsWith(QLatin1String("REMOVELOGENTRY SERVER me@x ann@x p10 ")));
    QCOMPARE(host.m_sent[1], QStringLiteral("REMOVELOGENTRY SERVER me@x ann@x p0"));
    QCOMPARE(log.Model().rowCount(), 1);
    host.m_sent.clear();

    // The rows left are my own message and this new one. Done sends a read receipt for the
    // received one.
    log.AddRecord(Received(kAnn, QStringLiteral("late"), 0, 30));
    log.Done();
    QCOMPARE(host.m_sent, QStringList{"MESSAGEREAD ann@x late"});
}

void TestLogController::connectionLossStopsTheLog()
{
    RecordingHost host;
    CLogController log(kAnn, QString(), kMe, host, SenderOf);
    host.m_onWait = [&] { log.OnLogDone(); };
    log.Shown();
    CLogRegistry registry;
    registry.Register(&log);
    // Attached after the first show, so that the signals of loading are not counted along with the
    // one from ForgetAll().
    QSignalSpy buttons(&log, &CLogController::ButtonsChanged);
    registry.ForgetAll();
    QCOMPARE(buttons.count(), 1);
    QVERIFY(!log.IsRemoveEnabled() && !log.IsMoreEnabled() && !log.IsGetAllEnabled());
    QVERIFY(!registry.Find(kAnn));
    host.m_sent.clear();
    log.Remove({0});
    QVERIFY(host.m_sent.isEmpty());
}

void TestLogController::registryFindsAndMarks()
{
    RecordingHost host;
    CLogRegistry registry;
    auto ann = std::make_unique<CLogController>(kAnn, QString(), kMe, host, SenderOf);
    CLogController all(AllLogKey(), QString(), kMe, host, SenderOf);
    registry.Register(ann.get());
    registry.Register(&all);
    // Registering the same log twice leaves one entry.
    registry.Register(&all);
    QCOMPARE(registry.Count(), 2);
    QCOMPARE(registry.Find(kAnn), ann.get());
    // Keys are matched with their case, so "all" does not find the log registered under the key
    // for all contacts.
    QVERIFY(!registry.Find(QStringLiteral("all")));

    // Makes a new record on each call, because a log takes ownership of what it is given.
    auto sent = [] {
        return std::make_unique<CMessageRecord>(
            kMe, kAnn, kMe, QDateTime(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc()), 0,
            *StoredMessage(kMe, kAnn, QStringLiteral("id1"), QStringLiteral("hi")));
    };
    ann->AddRecord(sent());
    all.AddRecord(sent());
    // The arguments are to, from, id and new state. The message stands in Ann's log and in the
    // entire log, and both rows must change.
    registry.MarkInLogWindows(kAnn, kMe, QStringLiteral("id1"), 2);
    QCOMPARE(ann->Model().Record(0).m_nState, 2);
    QCOMPARE(all.Model().Record(0).m_nState, 2);

    ann.reset(); // a destroyed log drops out
    QCOMPARE(registry.Count(), 1);
    QVERIFY(!registry.Find(kAnn));
    // Hands out the remaining logs and empties the registry in one step.
    QCOMPARE(registry.TakeAll(), QList<CLogController*>{&all});
    QCOMPARE(registry.Count(), 0);
}

// A signal spy and a table model are used above, and neither needs more than a core application.
QTEST_GUILESS_MAIN(TestLogController)
#include "tst_log_controller.moc"
