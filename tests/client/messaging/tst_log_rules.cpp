// The message log without its window: decoding LOG and the dated lists, state icons, paging,
// sorting, search, the save file, removal in tens, read receipts, and the held messages.

#include "MessagingFixtures.h"
#include "messaging/HeldMessages.h"
#include "messaging/LogModel.h"
#include "messaging/LogRules.h"
#include "messaging/MessageDate.h"

#include <QSignalSpy>
#include <QtTest>

using namespace MessagingFixtures;

namespace {
// Tests the message log in layers, from packets to records to rows. Decoders turn LOG pages and
// dated lists into records, and small rule classes decide on paging, sort order and the start of a
// search. The model holds the rows and derives the archive text, the entries to remove and the
// read receipts from them. Held messages are kept apart, collected from offline batches and handed
// out by sender. The helpers below build input in wire order, and the fixed UTC times of At() make
// the row order predictable.
const QString kMe = QStringLiteral("me@x");

// A LOG entry: to, from, date, state, stored message.
void AddLogEntry(Packet& log, const QString& to, const QString& from, const QString& date,
                 int state, const QString& id, const QString& text)
{
    // The decoder takes these five parameters as one entry, so their order and number must stay as
    // they are.
    log.AddStringParam(to);
    log.AddStringParam(from);
    log.AddStringParam(date);
    log.AddLongParam(state);
    AddPacketParam(log, *StoredMessage(from, to, id, text));
}

// A pair of an OFFLINEMESSAGES-like list.
void AddDated(Packet& list, const QString& date, const QString& from, const QString& id,
              const QString& text)
{
    // Dated lists carry no addressee, so the stored message is made out to me. The date is a
    // parameter of its own in front of it.
    list.AddStringParam(date);
    AddPacketParam(list, *StoredMessage(from, kMe, id, text));
}

// Takes from before to, while the record's constructor wants to before from. The two are swapped
// below, and a mix-up would turn received messages into sent ones.
std::unique_ptr<CMessageRecord> Record(const QString& from, const QString& to, const QString& id,
                                       const QString& text, const QDateTime& time, int state = 0)
{
    return std::make_unique<CMessageRecord>(kMe, to, from, time, state,
                                            *StoredMessage(from, to, id, text));
}

// A time on one fixed day in UTC, so neither the machine's time zone nor the current date affects
// the order.
QDateTime At(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 5, 1), QTime(hour, minute), QTimeZone::utc());
}

// Reads what a view would display, row by row from the top, so one comparison checks both content
// and order.
QStringList Column(const CLogModel& model, LogColumn column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, int(column)).data().toString();
    }
    return texts;
}
} // namespace

class TestLogRules : public QObject
{
    Q_OBJECT

private slots:
    void keysAndCaptions();
    void logPageDecoding();
    void logPageWithKeyOnlyAddsNothing();
    void senderTexts();
    void offlineMessagesBecomeNewRecords();
    void stateIcons_data();
    void stateIcons();
    void paging();
    void sortToggle();
    void searchStart_data();
    void searchStart();
    void removeInTens_data();
    void removeInTens();
    void receiptBuilders();

    void modelKeepsNewestFirst();
    void modelSortsByColumns();
    void modelFindsText();
    void searchRestartsAtTopOnYes();
    void modelMarksFirstMatchingRow();
    void modelRemovesRows();
    void archiveFormat();
    void doneSendsReadForReceivedOnly();

    void heldListMergesOfflineBatches();
    void heldMessageSurvivesSecondOfflineBatch();
    void heldListHandsOutBySender();
};

void TestLogRules::keysAndCaptions()
{
    // Special keys are recognized by exact spelling. In lower case "all" is taken for a contact's
    // address, like any other text.
    QCOMPARE(KindOfLogKey(QStringLiteral("ALL")), LogKeyKind::All);
    QCOMPARE(KindOfLogKey(QStringLiteral("offline messages")), LogKeyKind::HeldMessages);
    QCOMPARE(KindOfLogKey(QStringLiteral("all")), LogKeyKind::Contact);
    QCOMPARE(KindOfLogKey(QStringLiteral("ann@x")), LogKeyKind::Contact);
    QCOMPARE(LogWindowCaption(AllLogKey(), QString()), QStringLiteral("Entire Log"));
    // Without a display name the address stands alone; with one it moves into parentheses, as in
    // the next check.
    QCOMPARE(LogWindowCaption(QStringLiteral("ann@x"), QString()), QStringLiteral("Log for ann@x"));
    QCOMPARE(LogWindowCaption(QStringLiteral("ann@x"), QStringLiteral("Ann")),
             QStringLiteral("Log for Ann (ann@x)"));
    // The caption of the held messages is fixed, and a name passed along is ignored.
    QCOMPARE(LogWindowCaption(HeldMessagesLogKey(), QStringLiteral("x")),
             QStringLiteral("New Messages"));
    QCOMPARE(DefaultArchiveName(), QStringLiteral("MsgArchive.txt"));
}

void TestLogRules::logPageDecoding()
{
    Packet log;
    // A page opens with the key of the log it belongs to; the entries of five follow.
    log.AddStringParam(QStringLiteral("ann@x"));
    AddLogEntry(log, kMe, QStringLiteral("ann@x"), QStringLiteral("1 15 2026 12 0 0"), 1,
                QStringLiteral("id1"), QStringLiteral("first"));
    // A stored message that does not parse is skipped; the rest of the page is used.
    log.AddStringParam(kMe);
    log.AddStringParam(QStringLiteral("ann@x"));
    log.AddStringParam(QStringLiteral("1 15 2026 12 0 0"));
    log.AddLongParam(0);
    // The broken message still takes up the fifth place of its entry. Skipping must step over the
    // whole group, or the entry behind it would be read out of line.
    AddBrokenMessage(log);
    // An unreadable date keeps the entry.
    AddLogEntry(log, QStringLiteral("ann@x"), kMe, QStringLiteral("garbage"), 2,
                QStringLiteral("id3"), QStringLiteral("third"));
    // A trailing partial entry is ignored.
    log.AddStringParam(kMe);

    // Dates arrive as month, day, year, hour, minute and second in UTC and are shown in the given
    // zone. Berlin is one hour ahead in January, so 12:00 becomes 13:00.
    const LogPage page = DecodeLogPage(log, kMe, QTimeZone("Europe/Berlin"));
    QCOMPARE(page.m_strKey, QStringLiteral("ann@x"));
    // Counts the message that could not be parsed, but not the partial entry at the end of the
    // page.
    QCOMPARE(page.m_nSkipped, 1);
    QCOMPARE(page.m_records.size(), size_t(2));
    const CMessageRecord& first = *page.m_records[0];
    QCOMPARE(first.m_strOwner, kMe);
    QCOMPARE(first.m_strTo, kMe);
    QCOMPARE(first.m_strFrom, QStringLiteral("ann@x"));
    QCOMPARE(first.m_nState, 1);
    QCOMPARE(FormatLogDate(first.m_time), QStringLiteral("01/15/26 13:00:00"));
    QCOMPARE(first.MessageId(), QStringLiteral("id1"));
    QVERIFY(first.IsReceived());
    const CMessageRecord& third = *page.m_records[1];
    // An unreadable date leaves an invalid time in the record. Text and state are still used, and
    // callers have to expect such a time.
    QVERIFY(!third.m_time.isValid());
    QCOMPARE(third.MessageText(), QStringLiteral("third"));
    QCOMPARE(third.m_nState, 2);
}

void TestLogRules::logPageWithKeyOnlyAddsNothing()
{
    Packet log;
    log.AddStringParam(QStringLiteral("ALL"));
    QVERIFY(DecodeLogPage(log, kMe, QTimeZone::utc()).m_records.empty());
    // With entries still wanted, the empty page asks for the next one.
    CLogFetch fetch;
    // Nothing has been counted toward the 50 entries, so one more page is wanted. An empty page
    // alone does not mean the end of the log.
    fetch.StartPage();
    QVERIFY(fetch.WantsNextPage());
}

void TestLogRules::senderTexts()
{
    const auto received =
        Record(QStringLiteral("ann@x"), kMe, QStringLiteral("1"), QString(), At(1));
    const auto sent = Record(kMe, QStringLiteral("ann@x"), QStringLiteral("2"), QString(), At(2));
    QCOMPARE(LogSenderText(*received, QStringLiteral("Me"), QStringLiteral("Ann")),
             QStringLiteral("Ann (ann@x)"));
    // With no name known for the sender, the bare address is shown without parentheses.
    QCOMPARE(LogSenderText(*received, QStringLiteral("Me"), std::nullopt), QStringLiteral("ann@x"));
    // For a sent message my own name is used and the contact's name is ignored.
    QCOMPARE(LogSenderText(*sent, QStringLiteral("Me"), QStringLiteral("Ann")),
             QStringLiteral("Me"));
}

void TestLogRules::offlineMessagesBecomeNewRecords()
{
    Packet list;
    AddDated(list, QStringLiteral("7 15 2026 12 0 0"), QStringLiteral("ann@x"),
             QStringLiteral("id1"), QStringLiteral("one"));
    // A pair with a good date and a broken message. It has to drop out without disturbing the
    // pairs around it.
    list.AddStringParam(QStringLiteral("7 15 2026 12 0 0"));
    AddBrokenMessage(list);
    AddDated(list, QStringLiteral("7 15 2026 13 0 0"), QStringLiteral("bob@x"),
             QStringLiteral("id2"), QStringLiteral("two"));

    const QTimeZone kolkata("Asia/Kolkata");
    // Two of the three pairs remain. Decoding leaves the packet as it was, so the same list can be
    // decoded again on the next line.
    QCOMPARE(DecodeDatedMessages(list, kolkata).size(), size_t(2));
    const RecordList records = DecodeOfflineMessages(list, kMe, kolkata);
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records[0]->m_strFrom, QStringLiteral("ann@x"));
    QCOMPARE(records[0]->m_strTo, kMe);
    // Offline messages carry no state; they start at 0, which is shown as new for a received
    // message.
    QCOMPARE(records[0]->m_nState, 0);
    // Kolkata is five and a half hours ahead of UTC, so 12:00 is shown as 17:30. The half hour
    // would expose a conversion that works in whole hours.
    QCOMPARE(FormatLogDate(records[0]->m_time), QStringLiteral("07/15/26 17:30:00"));
    QCOMPARE(records[1]->MessageText(), QStringLiteral("two"));
}

void TestLogRules::stateIcons_data()
{
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("state");
    QTest::addColumn<LogStateIcon>("icon");
    QTest::newRow("received new") << true << 0 << LogStateIcon::New;
    // The same number means different things by direction: state 1 is seen on a received message
    // but merely delivered on a sent one, which reaches the same icon at 2.
    QTest::newRow("received seen") << true << 1 << LogStateIcon::Seen;
    QTest::newRow("sent not delivered") << false << 0 << LogStateIcon::NotDelivered;
    QTest::newRow("sent delivered") << false << 1 << LogStateIcon::Delivered;
    QTest::newRow("sent read") << false << 2 << LogStateIcon::Seen;
}

void TestLogRules::stateIcons()
{
    QFETCH(bool, received);
    QFETCH(int, state);
    QFETCH(LogStateIcon, icon);
    const QString other = QStringLiteral("ann@x");
    // Exchanging the two addresses is all it takes to change the direction, as the owner is me in
    // both cases.
    const auto record = received ? Record(other, kMe, QStringLiteral("i"), QString(), At(1), state)
                                 : Record(kMe, other, QStringLiteral("i"), QString(), At(1), state);
    QCOMPARE(StateIconFor(*record), icon);
}

void TestLogRules::paging()
{
    CLogFetch fetch;
    // Before any request a fetch wants nothing, so a page that arrives unasked sets off no further
    // request.
    QVERIFY(!fetch.WantsNextPage());
    fetch.StartPage();
    QCOMPARE(fetch.Wanted(), 50);
    // With 49 of 50 entries the next page is still wanted; the one added after the loop reaches
    // the target.
    for (int i = 0; i < 49; ++i) {
        fetch.RecordAdded();
    }
    QVERIFY(fetch.WantsNextPage());
    fetch.RecordAdded();
    QVERIFY(!fetch.WantsNextPage());
    fetch.StartAll();
    // Getting everything ignores the count: the 50 entries already reached do not stop it.
    QVERIFY(fetch.WantsNextPage());
    // Cancelling ends the paging and also clears the mode that gets everything, so a late page
    // cannot revive it.
    fetch.Cancel();
    QVERIFY(!fetch.WantsNextPage());
    QVERIFY(!fetch.GettingAll());
}

void TestLogRules::sortToggle()
{
    // Each click flips the order that Date gets next, whichever column was clicked, while Sender
    // and Message sort ascending whatever its value. Counting the clicks, Date is ascending on odd
    // ones and descending on even ones: the fourth click below is descending, the seventh
    // ascending.
    CLogSortToggle toggle;
    QCOMPARE(toggle.Click(LogColumn::Date), Qt::AscendingOrder); // first click: oldest first
    QCOMPARE(toggle.Click(LogColumn::Date), Qt::DescendingOrder);
    QCOMPARE(toggle.Click(LogColumn::Sender), Qt::AscendingOrder); // flips Date's next order
    QCOMPARE(toggle.Click(LogColumn::Date), Qt::DescendingOrder);
    QCOMPARE(toggle.Click(LogColumn::Message), Qt::AscendingOrder);
    QCOMPARE(toggle.Click(LogColumn::Message), Qt::AscendingOrder);
    QCOMPARE(toggle.Click(LogColumn::Date), Qt::AscendingOrder);
}

void TestLogRules::searchStart_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("lastHit");
    QTest::addColumn<int>("start");
    // Without an earlier hit the search starts at the top, even though row 3 is selected.
    QTest::newRow("no hit yet") << 3 << -1 << 0;
    // Going on from the hit itself would find the same row again, so the search starts one below
    // it: 4 + 1 = 5.
    QTest::newRow("last hit still selected") << 4 << 4 << 5;
    QTest::newRow("nothing selected") << -1 << 4 << 5;
    // The user has moved to another row since the hit. The search starts at that row and includes
    // it.
    QTest::newRow("another row selected") << 2 << 4 << 2;
}

void TestLogRules::searchStart()
{
    QFETCH(int, selected);
    QFETCH(int, lastHit);
    QFETCH(int, start);
    QCOMPARE(LogSearchStart(selected, lastHit), start);
}

void TestLogRules::removeInTens_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("paramCounts");
    // No entries make no packet at all.
    QTest::newRow("none") << 0 << QList<int>{};
    QTest::newRow("one") << 1 << QList<int>{3};
    // The expected numbers are parameters, three for each entry. Ten entries fill one packet with
    // 30 and are followed by a packet with none; the count of entries alone does not give the
    // count of packets.
    QTest::newRow("ten") << 10 << QList<int>{30, 0};
    QTest::newRow("eleven") << 11 << QList<int>{30, 3};
    // Ten, ten and five entries: 30 + 30 + 15 parameters.
    QTest::newRow("twenty-five") << 25 << QList<int>{30, 30, 15};
}

void TestLogRules::removeInTens()
{
    QFETCH(int, entries);
    QFETCH(QList<int>, paramCounts);
    QList<LogEntryRef> refs;
    for (int i = 0; i < entries; ++i) {
        refs.append({QStringLiteral("to%1").arg(i), QStringLiteral("from%1").arg(i),
                     QStringLiteral("id%1").arg(i)});
    }
    const auto packets = MakeRemoveLogEntries(refs);
    QList<int> counts;
    // Runs on across the packets and is not reset, so it shows that no entry is lost, repeated or
    // moved where one packet ends and the next begins.
    int next = 0;
    for (const auto& packet : packets) {
        QCOMPARE(packet->m_strCommand, QStringLiteral("REMOVELOGENTRY"));
        QCOMPARE(packet->m_strTo, QStringLiteral("SERVER"));
        counts.append(packet->ParamCount());
        // Steps by entry and runs while a whole group of three is left, which also passes over a
        // packet without parameters.
        for (int p = 0; p + 3 <= packet->ParamCount(); p += 3, ++next) {
            QCOMPARE(packet->GetStringAtIndex(p), QStringLiteral("to%1").arg(next));
            QCOMPARE(packet->GetStringAtIndex(p + 1), QStringLiteral("from%1").arg(next));
            QCOMPARE(packet->GetStringAtIndex(p + 2), QStringLiteral("id%1").arg(next));
        }
    }
    QCOMPARE(counts, paramCounts);
    QCOMPARE(next, entries);
}

void TestLogRules::receiptBuilders()
{
    // Receipts are addressed to the other user and not to the server. The message id is the first
    // parameter.
    const auto read = MakeMessageRead(QStringLiteral("ann@x"), QStringLiteral("id1"));
    QCOMPARE(read->m_strCommand, QStringLiteral("MESSAGEREAD"));
    QCOMPARE(read->m_strTo, QStringLiteral("ann@x"));
    QCOMPARE(read->GetStringAtIndex(0), QStringLiteral("id1"));
    QCOMPARE(MakeMessageReceived(QStringLiteral("a"), QStringLiteral("b"))->m_strCommand,
             QStringLiteral("MESSAGERECEIVED"));
    // The flag selects between opening a log and asking for its next page; the key is passed in
    // the first case as the only hint to which log is meant.
    const auto first = MakeLogRequest(QStringLiteral("ALL"), false);
    QCOMPARE(first->m_strCommand, QStringLiteral("REQUESTLOG"));
    QCOMPARE(first->GetStringAtIndex(0), QStringLiteral("ALL"));
    QCOMPARE(MakeLogRequest(QStringLiteral("ALL"), true)->m_strCommand,
             QStringLiteral("REQUESTNEXTLOG"));
}

void TestLogRules::modelKeepsNewestFirst()
{
    CLogModel model;
    // Counts the insert signals, one for each of the four records. A view relies on them to keep
    // its rows in step.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AddRecord(
        Record(QStringLiteral("a@x"), kMe, QStringLiteral("1"), QStringLiteral("noon"), At(12)),
        QStringLiteral("A"));
    model.AddRecord(
        Record(QStringLiteral("b@x"), kMe, QStringLiteral("2"), QStringLiteral("nine"), At(9)),
        QStringLiteral("B"));
    model.AddRecord(
        Record(QStringLiteral("c@x"), kMe, QStringLiteral("3"), QStringLiteral("late"), At(18)),
        QStringLiteral("C"));
    // Same second as "noon": the newer addition stands above it.
    model.AddRecord(
        Record(QStringLiteral("d@x"), kMe, QStringLiteral("4"), QStringLiteral("noon2"), At(12)),
        QStringLiteral("D"));
    QCOMPARE(inserted.count(), 4);
    QCOMPARE(Column(model, LogColumn::Message), (QStringList{"late", "noon2", "noon", "nine"}));
    QCOMPARE(model.SenderText(0), QStringLiteral("C"));
    // The display name passed to AddRecord() is also stored in the record, so it stays available
    // outside the model.
    QCOMPARE(model.Record(0).m_strSenderDisplay, QStringLiteral("C"));
    QCOMPARE(model.index(3, int(LogColumn::Date)).data().toString(), FormatLogDate(At(9)));
    // After a sort by another column, a new record puts the rows newest first again; rows
    // of the same second keep the order the Sender sort gave them.
    model.sort(int(LogColumn::Sender), Qt::AscendingOrder);
    model.AddRecord(
        Record(QStringLiteral("e@x"), kMe, QStringLiteral("5"), QStringLiteral("early"), At(1)),
        QStringLiteral("E"));
    // The Sender sort gave noon, nine, late, noon2. Putting the newest first again moves late to
    // the top and keeps noon before noon2, the reverse of their earlier order. This holds only as
    // long as the sort is stable.
    QCOMPARE(Column(model, LogColumn::Message),
             (QStringList{"late", "noon", "noon2", "nine", "early"}));
}

void TestLogRules::modelSortsByColumns()
{
    CLogModel model;
    model.AddRecord(
        Record(QStringLiteral("a@x"), kMe, QStringLiteral("1"), QStringLiteral("beta"), At(10)),
        QStringLiteral("bob"));
    model.AddRecord(
        Record(QStringLiteral("b@x"), kMe, QStringLiteral("2"), QStringLiteral("Alpha"), At(11)),
        QStringLiteral("Ann"));
    model.AddRecord(Record(QStringLiteral("c@x"), kMe, QStringLiteral("3"),
                           QStringLiteral("gamma\r\nline"), At(9)),
                    QStringLiteral("carl"));
    // Row 2 is the oldest message. Carriage return and line feed each become a space, which
    // explains the two spaces; a row of the list shows a single line.
    QCOMPARE(model.MessageText(2), QStringLiteral("gamma  line"));

    // A selected row follows its record through a sort.
    const QPersistentModelIndex selected = model.index(0, 0); // Ann, 11:00
    CLogSortToggle toggle;
    // The toggle chooses the order and the model applies it. The toggle counts this click as well,
    // although Sender is sorted ascending in any case.
    model.sort(int(LogColumn::Sender), toggle.Click(LogColumn::Sender));
    QCOMPARE(Column(model, LogColumn::Sender), (QStringList{"Ann", "bob", "carl"}));
    model.sort(int(LogColumn::Message), toggle.Click(LogColumn::Message));
    QCOMPARE(Column(model, LogColumn::Message), (QStringList{"Alpha", "beta", "gamma  line"}));
    // Two clicks on other columns came before and flipped the Date order twice, so it is ascending
    // again on this third click.
    model.sort(int(LogColumn::Date), toggle.Click(LogColumn::Date)); // third click: oldest first
    QCOMPARE(Column(model, LogColumn::Sender), (QStringList{"carl", "bob", "Ann"}));
    // Ann's message of 11:00 is the newest and now stands last. The persistent index has moved
    // with it from row 0 to row 2, which requires the model to update such indexes when it sorts.
    QCOMPARE(selected.row(), 2);
    model.sort(int(LogColumn::Date), toggle.Click(LogColumn::Date));
    QCOMPARE(Column(model, LogColumn::Sender), (QStringList{"Ann", "bob", "carl"}));
    QCOMPARE(selected.row(), 0);
}

void TestLogRules::modelFindsText()
{
    CLogModel model;
    const QStringList texts{"see you", "Lunch?", "lunch at one", "bye"};
    // Each text is an hour older than the one before, so the rows stand in the order of the list
    // and the index of a text is its row.
    for (int i = 0; i < texts.size(); ++i) {
        model.AddRecord(
            Record(QStringLiteral("a@x"), kMe, QString::number(i), texts[i], At(20 - i)),
            QStringLiteral("A"));
    }
    // Row 1 has "Lunch?" with a capital and is passed over; the match is in row 2.
    QCOMPARE(model.FindText(QStringLiteral("lunch"), 0), 2); // case matters
    QCOMPARE(model.FindText(QStringLiteral("Lunch"), 0), 1);
    // Found only above the start: the bottom is reached, and from the top it is found.
    QCOMPARE(model.FindText(QStringLiteral("see"), 2), -1);
    QCOMPARE(model.FindText(QStringLiteral("see"), 0), 0);
    // The start lies one past the last row, as happens after a hit in that row. The search then
    // finds nothing, although "bye" stands in row 3.
    QCOMPARE(model.FindText(QStringLiteral("bye"), 4), -1);
}

void TestLogRules::searchRestartsAtTopOnYes()
{
    CLogModel model;
    const QStringList texts{"see you", "lunch", "bye", "lunch again"};
    for (int i = 0; i < texts.size(); ++i) {
        model.AddRecord(
            Record(QStringLiteral("a@x"), kMe, QString::number(i), texts[i], At(20 - i)),
            QStringLiteral("A"));
    }
    using Kind = LogSearchResult::Kind;
    int asked = 0;
    bool answer = true;
    // Takes the place of the question whether to go on from the top. It counts how often it is
    // asked and gives the answer set in the slot.
    const auto ask = [&] {
        ++asked;
        return answer;
    };
    // The text is trimmed first; if nothing is left the search ends there, without looking at a
    // row or asking.
    QCOMPARE(SearchLog(model, QStringLiteral("  "), 0, -1, ask).m_kind, Kind::EmptyText);
    // The first search starts at the top whatever is selected; the next one after the hit.
    LogSearchResult hit = SearchLog(model, QStringLiteral(" lunch "), 2, -1, ask);
    // The first search found row 1, so the spaces around the word were removed before comparing.
    QCOMPARE(hit.m_kind, Kind::Found);
    QCOMPARE(hit.m_nRow, 1);
    // The last hit is row 1 and still selected, so the search starts at row 2 and finds the second
    // "lunch" in row 3.
    hit = SearchLog(model, QStringLiteral("lunch"), 1, 1, ask);
    QCOMPARE(hit.m_nRow, 3);
    QCOMPARE(asked, 0);
    // Found only above the selected row: asks, and on Yes finds it.
    hit = SearchLog(model, QStringLiteral("see"), 2, 1, ask);
    // The search began at the selected row 2 and reached the bottom. After Yes it started again at
    // row 0, where "see you" stands.
    QCOMPARE(asked, 1);
    QCOMPARE(hit.m_nRow, 0);
    answer = false;
    // On No the search ends as not found, though a match exists higher up.
    QCOMPARE(SearchLog(model, QStringLiteral("see"), 2, 1, ask).m_kind, Kind::NotFound);
    QCOMPARE(asked, 2);
    answer = true;
    // After Yes the text is missing from the whole list. The question is not put a second time, so
    // the search cannot go round in circles.
    QCOMPARE(SearchLog(model, QStringLiteral("zzz"), 2, 1, ask).m_kind, Kind::NotFound);
    // A search that began at the top has seen every row: nothing to ask.
    QCOMPARE(SearchLog(model, QStringLiteral("zzz"), 0, -1, ask).m_kind, Kind::NotFound);
    // Three searches reached the bottom from row 2 and asked. The last one started at row 0 and
    // did not.
    QCOMPARE(asked, 3);
}

void TestLogRules::modelMarksFirstMatchingRow()
{
    CLogModel model;
    model.AddRecord(
        Record(kMe, QStringLiteral("ann@x"), QStringLiteral("id1"), QStringLiteral("one"), At(9)),
        QStringLiteral("Me"));
    // Has the same addresses and id as the record before but is an hour newer, so it stands in row
    // 0.
    model.AddRecord(
        Record(kMe, QStringLiteral("ann@x"), QStringLiteral("id1"), QStringLiteral("dup"), At(10)),
        QStringLiteral("Me"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The arguments are to, from, id and new state. The search runs from the top, changes the
    // first match and returns its row; the older twin keeps its state.
    QCOMPARE(model.MarkState(QStringLiteral("ann@x"), kMe, QStringLiteral("id1"), 2), 0);
    // One change signal is expected, as a view redraws the icon in answer to it.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, 0).data(CLogModel::kStateIconRole).toInt(), int(LogStateIcon::Seen));
    QCOMPARE(model.Record(1).m_nState, 0);
    QCOMPARE(model.index(1, 0).data(CLogModel::kStateIconRole).toInt(),
             int(LogStateIcon::NotDelivered));
    // Nobody sent or received such a message, so no row is changed and -1 is returned.
    QCOMPARE(model.MarkState(QStringLiteral("bob@x"), kMe, QStringLiteral("id1"), 1), -1);
}

void TestLogRules::modelRemovesRows()
{
    CLogModel model;
    for (int i = 0; i < 4; ++i) {
        model.AddRecord(Record(QStringLiteral("a@x"), kMe, QStringLiteral("id%1").arg(i),
                               QStringLiteral("t%1").arg(i), At(10 + i)),
                        QStringLiteral("A"));
    }
    // Rows 0..3 hold id3..id0.
    const QList<LogEntryRef> removed = model.RemoveRows({2, 0, 2});
    // Rows 0 and 2 are removed, reported from top to bottom, and the repeated 2 counts once. Both
    // numbers mean rows before the removal: had row 0 gone first and shifted the rest, row 2 would
    // have been id0 and not id1.
    QCOMPARE(removed, (QList<LogEntryRef>{{kMe, QStringLiteral("a@x"), QStringLiteral("id3")},
                                          {kMe, QStringLiteral("a@x"), QStringLiteral("id1")}}));
    QCOMPARE(Column(model, LogColumn::Message), (QStringList{"t2", "t0"}));
}

void TestLogRules::archiveFormat()
{
    CLogModel model;
    model.AddRecord(Record(QStringLiteral("ann@x"), kMe, QStringLiteral("1"),
                           QStringLiteral("hi\r\nthere"), At(9, 5)),
                    QStringLiteral("Ann (ann@x)"));
    model.AddRecord(Record(kMe, QStringLiteral("ann@x"), QStringLiteral("2"),
                           QStringLiteral("hello"), At(10, 0)),
                    QStringLiteral("Me"));
    // The archive follows the rows, newest first, and uses the sender names as shown. Line breaks
    // inside a message have become spaces, so the breaks and dashes between entries stay
    // recognizable. The line ends are written out as carriage return and line feed.
    QCOMPARE(model.ArchiveText(), QByteArray("From: Me\r\n"
                                             "Date: 05/01/26 10:00:00\r\n\r\n"
                                             "hello\r\n\r\n----------\r\n"
                                             "From: Ann (ann@x)\r\n"
                                             "Date: 05/01/26 09:05:00\r\n\r\n"
                                             "hi  there\r\n\r\n----------\r\n"));
    // An empty log gives an empty text, without a stray separator.
    QVERIFY(CLogModel().ArchiveText().isEmpty());
}

void TestLogRules::doneSendsReadForReceivedOnly()
{
    CLogModel model;
    const QString ann = QStringLiteral("ann@x");
    model.AddRecord(Record(ann, kMe, QStringLiteral("new"), QString(), At(1), 0), ann);
    model.AddRecord(Record(ann, kMe, QStringLiteral("seen"), QString(), At(2), 1), ann);
    model.AddRecord(Record(kMe, ann, QStringLiteral("mine"), QString(), At(3), 0), kMe);
    model.AddRecord(
        Record(QStringLiteral("bob@x"), kMe, QStringLiteral("read"), QString(), At(4), 2), ann);
    // Received messages in states 0 and 1 still need a receipt, the newer one first. The message
    // already in state 2 and my own message are left out, so a sender is not told twice.
    QCOMPARE(model.ReadReceiptsForDone(kMe),
             (QList<LogEntryRef>{{kMe, ann, QStringLiteral("seen")},
                                 {kMe, ann, QStringLiteral("new")}}));
}

void TestLogRules::heldListMergesOfflineBatches()
{
    // Builds the records anew for each call, because merging takes them over.
    auto batch = [] {
        Packet list;
        AddDated(list, QStringLiteral("7 15 2026 12 0 0"), QStringLiteral("ann@x"),
                 QStringLiteral("id1"), QStringLiteral("one"));
        AddDated(list, QStringLiteral("7 15 2026 12 1 0"), QStringLiteral("ann@x"),
                 QStringLiteral("id2"), QStringLiteral("two"));
        // Same id as Ann's first message but another sender. Sender and id together identify a
        // message, so this one is kept.
        AddDated(list, QStringLiteral("7 15 2026 12 2 0"), QStringLiteral("bob@x"),
                 QStringLiteral("id1"), QStringLiteral("other sender, same id"));
        return DecodeOfflineMessages(list, kMe, QTimeZone::utc());
    };
    CHeldMessages held;
    // The result names the senders who have something new, each once, although Ann has two
    // messages. An empty result, as below, means that nothing was added.
    QCOMPARE(held.Merge(batch()), (QStringList{"ann@x", "bob@x"}));
    QCOMPARE(held.Count(), 3);
    // The same batch again, as after every batch of edits, adds nothing.
    QVERIFY(held.Merge(batch()).isEmpty());
    QCOMPARE(held.Count(), 3);
}

void TestLogRules::heldMessageSurvivesSecondOfflineBatch()
{
    CHeldMessages held;
    // Held while "Popup Messages" was off.
    QVERIFY(held.Add(Record(QStringLiteral("ann@x"), kMe, QStringLiteral("live"),
                            QStringLiteral("held"), At(8))));
    // An offline batch that does not carry it (the server has delivered it already).
    Packet list;
    AddDated(list, QStringLiteral("7 15 2026 12 0 0"), QStringLiteral("bob@x"),
             QStringLiteral("id1"), QStringLiteral("offline"));
    held.Merge(DecodeOfflineMessages(list, kMe, QTimeZone::utc()));
    // A batch without messages must not empty the list: merging adds to what is held and does not
    // replace it.
    held.Merge(DecodeOfflineMessages(Packet(), kMe, QTimeZone::utc()));
    QCOMPARE(held.Count(), 2);
    // The list keeps the order in which messages were added, so the live one stays in front of the
    // offline one.
    QCOMPARE(held.At(0).MessageText(), QStringLiteral("held"));
    QCOMPARE(held.At(1).MessageText(), QStringLiteral("offline"));
}

void TestLogRules::heldListHandsOutBySender()
{
    CHeldMessages held;
    held.Add(
        Record(QStringLiteral("ann@x"), kMe, QStringLiteral("1"), QStringLiteral("a1"), At(1)));
    held.Add(
        Record(QStringLiteral("bob@x"), kMe, QStringLiteral("2"), QStringLiteral("b1"), At(2)));
    held.Add(
        Record(QStringLiteral("ann@x"), kMe, QStringLiteral("3"), QStringLiteral("a2"), At(3)));
    // Messages without an id are still told apart by their text.
    QVERIFY(held.Add(Record(QStringLiteral("bob@x"), kMe, QString(), QStringLiteral("b2"), At(4))));
    QVERIFY(held.Add(Record(QStringLiteral("bob@x"), kMe, QString(), QStringLiteral("b3"), At(5))));

    // The sender is matched without regard to case. Ann's messages leave the list in the order
    // they came, and Bob's stay.
    const auto ann = held.TakeFrom(QStringLiteral("ANN@x"));
    QCOMPARE(ann.size(), size_t(2));
    QCOMPARE(ann[0]->MessageText(), QStringLiteral("a1"));
    QCOMPARE(ann[1]->MessageText(), QStringLiteral("a2"));
    QVERIFY(!held.HoldsFrom(QStringLiteral("ann@x")));
    QVERIFY(held.HoldsFrom(QStringLiteral("bob@x")));
    // Once opened, the server's repeat of a message does not bring it back.
    QVERIFY(!held.Add(
        Record(QStringLiteral("ann@x"), kMe, QStringLiteral("1"), QStringLiteral("a1"), At(1))));

    // Bob's three are left: the one with an id and the two without.
    QCOMPARE(held.TakeAll().size(), size_t(3));
    QVERIFY(held.IsEmpty());
    // The list is already empty here. Clearing also forgets which messages were handed out, so the
    // one refused above can be added again.
    held.Clear();
    QVERIFY(held.Add(
        Record(QStringLiteral("ann@x"), kMe, QStringLiteral("1"), QStringLiteral("a1"), At(1))));
}

// The model's rows, indexes and signals work without a GUI application, so a core application is
// enough here.
QTEST_GUILESS_MAIN(TestLogRules)
#include "tst_log_rules.moc"
