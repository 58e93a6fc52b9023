// The transfer state machine over loopback: what leaves for each message that arrives, the
// files written and removed, the rows, and the boxes the user sees.

#include "TransferWire.h"

#include "filexfer/FileTransferTexts.h"

#include <QSignalSpy>

using TW = TransferWire;
using State = FileTransferRules::State;

namespace {
const QString kDave = QStringLiteral("dave@example.com"); // not a contact

// Packets are compared as one line of text in the form that Describe gives: the command, the other
// party's address, then the arguments, with a block's bytes replaced by their count.
QString Join(const QStringList& words)
{
    return words.join(QLatin1Char(' '));
}
} // namespace

// Each test builds its own TransferWire and signs on before anything else. It then feeds the
// controller messages or user actions, reads the packets that left one by one in their order, and
// checks rows, files and the recorded boxes. NothingMoreSent closes many steps because an extra
// packet is as wrong as a missing one. Boxes are often awaited with QTRY, since they may come up
// after the message that caused them has been handled.
class TestFileTransferWire : public QObject
{
    Q_OBJECT

private slots:
    void sendsInRequestedBlocks();
    void receivesInRequestedBlocks();
    void emptyFileConfirmedAtOnce();
    void declinedOfferCancelsEveryFile_data();
    void declinedOfferCancelsEveryFile();
    void serverCancelEndsBothDirections();
    void cancelsByPeerAndByUser();
    void secondSendHeldUntilFirstEnds_data();
    void secondSendHeldUntilFirstEnds();
    void heldSendAnswersAtItsTurn();
    void cancelBeforeAnswerKeepsNextFileWhole();
    void heldOfferPassesToTheNextFile();
    void badBlockEndsTransfer_data();
    void badBlockEndsTransfer();
    void namesStayInsideTheChosenFolder();
    void folderOffersEveryFileBelowIt();
    void unreadableFileIsNotOffered();
    void cancelWhileAskedIsLeftOut();
    void offersAreBounded();
    void writeFailureAsksForAnotherPlace();
    void connectionLossEndsTransfers();
    void closingTheWindowCancelsEverything();
};

// A send goes through offer, requested blocks and confirmation. The receiver sets the pace: a
// block leaves for each request, and the row is finished by the receiver's confirmation, not by
// the last byte.
void TestFileTransferWire::sendsInRequestedBlocks()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString path = w.MakeFile(QStringLiteral("big.bin"), 120000);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {path});

    const Packet* offer = w.Next();
    // The controller makes up the key, so the test has to read it from the offer. Later messages
    // must carry the same address, path and key to find this transfer.
    const QString key = w.Key(offer);
    QCOMPARE(TW::Describe(offer),
             Join({"REQUESTFILETRANSFER", TW::kBob, "1", key, path, "big.bin", "120000"}));
    QVERIFY(!key.isEmpty());
    QCOMPARE(w.ui.m_nWindowShown, 1);
    QCOMPARE(w.controller.RowCount(), 1);
    QCOMPARE(w.controller.PeerText(0), QStringLiteral("To: Bob"));
    QCOMPARE(w.controller.FileNameText(0), QStringLiteral("big.bin"));
    QCOMPARE(w.controller.Row(0).m_texts.m_strStatus, QStringLiteral("Waiting..."));

    // Asked for more than a block, the sender still sends one block at most.
    const QList<std::pair<qint32, qint32>> steps{{50000, 50000}, {80000, 50000}, {50000, 20000}};
    // A request carries a length but no position, so the sender keeps the position. The three
    // steps send 50000, 50000 and the last 20000 of 120000 bytes.
    qint64 offset = 0;
    for (const auto& [wanted, sent] : steps) {
        w.Dispatch(TW::Request(TW::kBob, path, key, wanted));
        const Packet* block = w.Next();
        // Next gives null when no packet comes, so this stops the test before the pointer is used.
        QVERIFY(block);
        QCOMPARE(TW::Describe(block),
                 Join({"NEWFILEBLOCK", TW::kBob, path, key, QStringLiteral("<%1 bytes>").arg(sent),
                       QString::number(sent)}));
        QByteArray bytes;
        block->GetByteArrayAtIndex(2, bytes);
        // Compared at the running offset, as the length alone would not show which part of the
        // file was sent.
        QCOMPARE(bytes, TW::Pattern(sent, offset));
        offset += sent;
    }
    // All bytes are out, yet the row still runs until the receiver confirms.
    QCOMPARE(w.controller.Row(0).m_texts.m_strStatus, QStringLiteral("100 % Completed"));
    w.Dispatch(TW::Confirm(TW::kBob, path, key));
    QCOMPARE(w.controller.Row(0).m_nState, State::Finished);
    QCOMPARE(w.controller.Row(0).m_texts.m_strStatus, QStringLiteral("Finished"));
    QVERIFY(!w.controller.CanCancel(0));
    QVERIFY(w.NothingMoreSent());
}

// Receiving mirrors sending: accepting the offer triggers the first request, each stored block the
// next one, and the last block the confirmation.
void TestFileTransferWire::receivesInRequestedBlocks()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString target = w.work.filePath(QStringLiteral("in/big.bin"));
    // The paths are handed out one for each save dialog, in order. No answer is queued for the
    // question, which then counts as accepted.
    w.ui.m_listSavePaths = {target};
    QSignalSpy added(&w.controller, &CFileTransferController::rowAdded);
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k1"),
                       {{QStringLiteral("C:\\data\\big.bin"), QStringLiteral("big.bin"), 120000}}));

    QCOMPARE(w.ui.m_listQuestions,
             QStringList{QStringLiteral("Bob (bob@example.com) is sending you a file called "
                                        "big.bin. Do you want to accept it?")});
    QCOMPARE(w.ui.m_listNoticesWhileAsked, QList<int>{1}); // the tray blinks while it is asked
    // The notice must go once the question is answered, or the tray would blink on.
    QVERIFY(w.ui.m_setNotices.isEmpty());
    QCOMPARE(w.h.m_sounds.m_listPlayed.size(), 1);
    QCOMPARE(w.ui.m_listSaveAsks.size(), 1);
    QCOMPARE(w.ui.m_listSaveAsks[0].proposed, QStringLiteral("big.bin"));
    // A single file is saved under the very name chosen, so the dialog itself has to ask before
    // replacing one.
    QVERIFY(w.ui.m_listSaveAsks[0].askOverwrite);
    // The folder of the chosen path is remembered, not the path with its file name.
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::FileTransferDir), w.work.filePath("in"));
    QCOMPARE(added.size(), 1);
    QCOMPARE(w.controller.PeerText(0), QStringLiteral("From: Bob"));
    QCOMPARE(w.ui.m_nWindowShown, 1);

    const QString path = QStringLiteral("C:\\data\\big.bin");
    qint64 offset = 0;
    // Each request asks for 50000 bytes or for what is missing, whichever is less: after 100000 of
    // 120000 that is 20000. The request is read before its block is sent, as the receiver asks for
    // one block at a time.
    for (qint32 size : {50000, 50000, 20000}) {
        QCOMPARE(w.NextText(),
                 Join({"REQUESTFILEBLOCK", TW::kBob, path, "k1", QString::number(size)}));
        w.Dispatch(TW::Block(TW::kBob, path, QStringLiteral("k1"), TW::Pattern(size, offset)));
        offset += size;
    }
    QCOMPARE(w.NextText(), Join({"CONFIRMSUCCESSFULTRANSFER", TW::kBob, path, "k1"}));
    QCOMPARE(TW::ReadAll(target), TW::Pattern(120000));
    QCOMPARE(w.controller.Row(0).m_texts.m_strStatus, QStringLiteral("Finished"));

    // A block for a finished transfer changes nothing.
    w.Dispatch(TW::Block(TW::kBob, path, QStringLiteral("k1"), QByteArray(10, 'x')));
    QVERIFY(w.NothingMoreSent());
    QCOMPARE(QFileInfo(target).size(), 120000);
    QVERIFY(w.ui.m_listMessages.isEmpty());
}

// A file of size 0 has no block to ask for, so the confirmation must follow the acceptance
// directly; waiting for a block would leave both sides hanging.
void TestFileTransferWire::emptyFileConfirmedAtOnce()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString target = w.work.filePath(QStringLiteral("empty.txt"));
    w.ui.m_listSavePaths = {target};
    w.Answer(TW::Offer(kDave, QStringLiteral("k0"),
                       {{QStringLiteral("/home/dave/empty.txt"), QStringLiteral("empty.txt"), 0}}));
    // Not a contact: the address alone, and a row with no name after "From: ".
    QVERIFY(w.ui.m_listQuestions.value(0).startsWith(kDave + QStringLiteral(" is sending")));
    QCOMPARE(w.NextText(),
             Join({"CONFIRMSUCCESSFULTRANSFER", kDave, "/home/dave/empty.txt", "k0"}));
    // No block ever arrives to create the file, so accepting the offer has to do it.
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), 0);
    QCOMPARE(w.controller.PeerText(0), QStringLiteral("From: "));
    QCOMPARE(w.controller.Row(0).m_nState, State::Finished);
}

// Both ways of saying no must look the same to the sender. In the second row the question is
// accepted, but no save path is queued, which counts as cancelling the dialog.
void TestFileTransferWire::declinedOfferCancelsEveryFile_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("question declined") << false;
    QTest::newRow("save dialog cancelled") << true;
}

void TestFileTransferWire::declinedOfferCancelsEveryFile()
{
    QFETCH(bool, accept);
    TW w;
    QVERIFY(w.SignOn());
    w.ui.m_listAnswers = {accept};
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k3"),
                       {{"/p/a", "a", 10}, {"/p/b", "b", 20}, {"/p/c", "c", 30}}));
    QCOMPARE(w.ui.m_listQuestions,
             QStringList{QStringLiteral("Bob (bob@example.com) is sending you 3 files. Do you "
                                        "want to accept them?")});
    if (accept) {
        QCOMPARE(w.ui.m_listSaveAsks.size(), 1);
        // For several files the dialog picks a folder, and the proposed name is a mere
        // placeholder. Asking to overwrite it would make no sense, so that is off.
        QCOMPARE(w.ui.m_listSaveAsks[0].proposed, QStringLiteral("(Save all files here)"));
        QVERIFY(!w.ui.m_listSaveAsks[0].askOverwrite);
    }
    // The sender tracks files one by one, so it needs a cancel for each, in the order of the
    // offer. One cancel for the whole offer would leave the others waiting.
    for (const char* path : {"/p/a", "/p/b", "/p/c"})
        QCOMPARE(w.NextText(),
                 Join({"CANCELFILETRANSFER", TW::kBob, "k3", path, "Receiver cancelled"}));
    // A declined offer leaves no rows, and the transfer window does not come up for it.
    QCOMPARE(w.controller.RowCount(), 0);
    QCOMPARE(w.ui.m_nWindowShown, 0);
    QVERIFY(w.ui.m_setNotices.isEmpty());
}

// Address, key and path do not tell a send from a receive, so one identity can match a row in each
// direction. A cancel by the server ends both, while its text is shown once and as it came.
void TestFileTransferWire::serverCancelEndsBothDirections()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString path = w.MakeFile(QStringLiteral("both.bin"), 1000);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {path});
    const QString key = w.Key(w.Next());

    // The same identity the other way: bob offers a file under that key and path.
    const QString target = w.work.filePath(QStringLiteral("back.bin"));
    // The size is above one block of 50000, so the transfer is still running when the cancel
    // arrives.
    QVERIFY(w.ReceiveFirstBlock(TW::kBob, key, path, 100000, target));

    w.Dispatch(TW::Cancel(TW::kBob, key, path, QStringLiteral("SERVER CANCELLED")));
    QCOMPARE(w.controller.Row(0).m_nState, State::Cancelled);
    QCOMPARE(w.controller.Row(1).m_nState, State::Cancelled);
    // The partial file that was being received is removed; the user's own file, which was being
    // sent, must stay.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo::exists(path));
    QTRY_COMPARE(w.ui.m_listMessages, QStringList{QStringLiteral("SERVER CANCELLED")});
    QVERIFY(w.NothingMoreSent());
}

void TestFileTransferWire::cancelsByPeerAndByUser()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString first = w.work.filePath(QStringLiteral("one.bin"));
    const QString second = w.work.filePath(QStringLiteral("two.bin"));
    QVERIFY(
        w.ReceiveFirstBlock(TW::kBob, QStringLiteral("k1"), QStringLiteral("/s/f"), 80000, first));
    // Same sender and same path as the first: just the key tells the two apart, so cancelling k1
    // must leave k2 running.
    QVERIFY(
        w.ReceiveFirstBlock(TW::kBob, QStringLiteral("k2"), QStringLiteral("/s/f"), 80000, second));
    // The peer cancels the first, the user the second: both partial files go.
    w.Dispatch(TW::Cancel(TW::kBob, QStringLiteral("k1"), QStringLiteral("/s/f"),
                          QStringLiteral("Sender cancelled")));
    // A cancel by the peer shows a box naming the peer, not the reason text from the message.
    QTRY_COMPARE(w.ui.m_listMessages,
                 QStringList{QStringLiteral("bob@example.com cancelled the transfer.")});
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(w.controller.CanCancel(1));
    // A cancel by the user goes the other way: the peer is told, and the user gets no further box.
    w.controller.CancelRow(1);
    QCOMPARE(w.NextText(),
             Join({"CANCELFILETRANSFER", TW::kBob, "k2", "/s/f", "Receiver cancelled"}));
    QVERIFY(!QFileInfo::exists(second));
    QCOMPARE(w.controller.Row(1).m_texts.m_strStatus, QStringLiteral("Cancelled"));

    // Cancelling a send deletes nothing.
    const QString path = w.MakeFile(QStringLiteral("mine.bin"), 70000);
    // 70000 bytes need two blocks, so after the first one the send is still running and can be
    // cancelled.
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {path});
    const QString key = w.Key(w.Next());
    w.Dispatch(TW::Request(TW::kBob, path, key, 50000));
    QVERIFY(w.NextText().startsWith(QStringLiteral("NEWFILEBLOCK")));
    w.controller.CancelRow(2);
    QCOMPARE(w.NextText(), Join({"CANCELFILETRANSFER", TW::kBob, key, path, "Sender cancelled"}));
    QCOMPARE(QFileInfo(path).size(), 70000);
    QVERIFY(!w.controller.CanCancel(2));
    // Messages for it now match nothing running.
    w.Dispatch(TW::Request(TW::kBob, path, key, 50000));
    // The cancelled send must not answer the late request, neither with a block nor with another
    // cancel.
    QVERIFY(w.NothingMoreSent());
}

// Each way in which the first send can end has to pass the turn on; one that did not would leave
// the held send waiting for good.
void TestFileTransferWire::secondSendHeldUntilFirstEnds_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("confirmed") << QStringLiteral("confirm");
    QTest::newRow("cancelled by the receiver") << QStringLiteral("peer");
    QTest::newRow("cancelled by the user") << QStringLiteral("user");
}

// One send runs at a time, even when the receivers differ. The second gets its row at once, in the
// Held state, but its offer does not leave until the first has ended.
void TestFileTransferWire::secondSendHeldUntilFirstEnds()
{
    QFETCH(QString, end);
    TW w;
    QVERIFY(w.SignOn());
    const QString a = w.MakeFile(QStringLiteral("a.txt"), 10);
    const QString b = w.MakeFile(QStringLiteral("b.txt"), 20);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {a});
    const QString key = w.Key(w.Next());
    w.controller.StartSending(TW::kCarol, QStringLiteral("Carol"), {b});
    QCOMPARE(w.controller.Row(1).m_nState, State::Held);
    QCOMPARE(w.controller.Row(1).m_texts.m_strStatus, QStringLiteral("Waiting..."));
    QVERIFY(w.controller.CanCancel(1));
    QVERIFY(w.NothingMoreSent());

    if (end == QLatin1String("confirm")) {
        w.Dispatch(TW::Confirm(TW::kBob, a, key));
    } else if (end == QLatin1String("peer")) {
        w.Dispatch(TW::Cancel(TW::kBob, key, a, QStringLiteral("Receiver cancelled")));
    } else {
        w.controller.CancelRow(0);
        // This takes the cancel for the first file off the queue, and so also checks that it
        // leaves before the next offer.
        QVERIFY(w.NextText().startsWith(QStringLiteral("CANCELFILETRANSFER")));
    }
    const Packet* offer = w.Next();
    QCOMPARE(TW::Describe(offer),
             Join({"REQUESTFILETRANSFER", TW::kCarol, "1", w.Key(offer), b, "b.txt", "20"}));
    // The row runs as soon as its offer is out, before Carol has answered.
    QCOMPARE(w.controller.Row(1).m_nState, State::Running);
}

// Files sent together share one offer and one key, but still take turns. A request for a file that
// is held has to be remembered, as the receiver will not repeat it.
void TestFileTransferWire::heldSendAnswersAtItsTurn()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString a = w.MakeFile(QStringLiteral("f/a.bin"), 30000);
    const QString b = w.MakeFile(QStringLiteral("f/b.bin"), 120000);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {a, b});
    const Packet* offer = w.Next();
    const QString key = w.Key(offer);
    QCOMPARE(offer->GetLongAtIndex(0), 2);
    QCOMPARE(w.controller.Row(1).m_nState, State::Held);

    // The receiver asks for the first block of both at once; the held one waits its turn and
    // sends nothing it was not asked for.
    w.Dispatch(TW::Request(TW::kBob, a, key, 30000));
    w.Dispatch(TW::Request(TW::kBob, b, key, 50000));
    QCOMPARE(w.NextText(), Join({"NEWFILEBLOCK", TW::kBob, a, key, "<30000 bytes>", "30000"}));
    QVERIFY(w.NothingMoreSent());
    // The confirmation of a gives the turn to b, whose stored request for 50000 bytes is answered
    // now without a new one.
    w.Dispatch(TW::Confirm(TW::kBob, a, key));
    const Packet* block = w.Next();
    QCOMPARE(TW::Describe(block),
             Join({"NEWFILEBLOCK", TW::kBob, b, key, "<50000 bytes>", "50000"}));
    QByteArray bytes;
    block->GetByteArrayAtIndex(2, bytes);
    QCOMPARE(bytes, TW::Pattern(50000));
    // The stored request is used up by one block; the next block needs a new request.
    QVERIFY(w.NothingMoreSent());
}

void TestFileTransferWire::cancelBeforeAnswerKeepsNextFileWhole()
{
    // The sender cancels the first file before the receiver has answered the offer: the next
    // file's first block must still be its first block when the receiver asks for it.
    TW w;
    QVERIFY(w.SignOn());
    const QString a = w.MakeFile(QStringLiteral("a.bin"), 60000);
    const QString b = w.MakeFile(QStringLiteral("b.bin"), 120000);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {a, b});
    const QString key = w.Key(w.Next());
    w.controller.CancelRow(0);
    QCOMPARE(w.NextText(), Join({"CANCELFILETRANSFER", TW::kBob, key, a, "Sender cancelled"}));
    QCOMPARE(w.controller.Row(1).m_nState, State::Running);
    // The second file has the turn but no request yet, so nothing may leave. As requests carry no
    // position, a block sent early would move the sender on, and the receiver's first request
    // would get the bytes from 50000 onwards.
    QVERIFY(w.NothingMoreSent());

    qint64 offset = 0;
    for (qint32 size : {50000, 50000, 20000}) {
        w.Dispatch(TW::Request(TW::kBob, b, key, size));
        const Packet* block = w.Next();
        QVERIFY(block);
        QByteArray bytes;
        block->GetByteArrayAtIndex(2, bytes);
        QCOMPARE(bytes, TW::Pattern(size, offset));
        offset += size;
    }
}

// The rows are 0 for a, 1 and 2 for Carol's files and 3 for Dave's. An offer that has not left
// belongs to its group of files, not to the first of them, so cancelling that file must not take
// the offer with it.
void TestFileTransferWire::heldOfferPassesToTheNextFile()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString a = w.MakeFile(QStringLiteral("a.txt"), 5);
    const QString b1 = w.MakeFile(QStringLiteral("b/1.txt"), 6);
    const QString b2 = w.MakeFile(QStringLiteral("b/2.txt"), 7);
    const QString c = w.MakeFile(QStringLiteral("c.txt"), 8);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {a});
    const QString key = w.Key(w.Next());
    w.controller.StartSending(TW::kCarol, QStringLiteral("Carol"), {b1, b2});
    w.controller.StartSending(kDave, QString(), {c});
    // Carol has not heard of her offer: cancelling its first file tells her nothing yet, and
    // the offer still goes out with the second file, the cancel right behind it. Dave's offer
    // is cancelled whole before it ever left.
    w.controller.CancelRow(1);
    w.controller.CancelRow(3);
    QVERIFY(w.NothingMoreSent());

    w.Dispatch(TW::Confirm(TW::kBob, a, key));
    const Packet* offer = w.Next();
    QVERIFY(offer);
    const QString carolKey = w.Key(offer);
    // The offer still lists both files, the cancelled one included, so Carol knows the path when
    // the cancel for it arrives next.
    QCOMPARE(TW::Describe(offer), Join({"REQUESTFILETRANSFER", TW::kCarol, "2", carolKey, b1,
                                        "1.txt", "6", b2, "2.txt", "7"}));
    QCOMPARE(w.NextText(),
             Join({"CANCELFILETRANSFER", TW::kCarol, carolKey, b1, "Sender cancelled"}));
    QCOMPARE(w.controller.Row(2).m_nState, State::Running);
    // With Carol's send ended the turn is free again. Dave's offer would leave now if cancelling
    // it had not removed it.
    w.Dispatch(TW::Confirm(TW::kCarol, b2, carolKey));
    QVERIFY(w.NothingMoreSent());
}

// The file has 60000 bytes, so the requests are for 50000 and then 10000. In the third row 9999
// bytes answer the second request: a short block is accepted and followed by a request for the
// missing byte, to which 2 bytes are too many.
void TestFileTransferWire::badBlockEndsTransfer_data()
{
    QTest::addColumn<QList<qint32>>("blocks"); // the sizes the sender sends, the last is bad
    QTest::addColumn<QString>("message");
    const QString tooMuch = FileTransferText::SentTooMuch(TransferWire::kBob, "f.bin");
    QTest::newRow("more than asked for") << QList<qint32>{50001} << tooMuch;
    QTest::newRow("more than is missing") << QList<qint32>{50000, 10001} << tooMuch;
    QTest::newRow("one byte past the size at the end") << QList<qint32>{50000, 9999, 2} << tooMuch;
    QTest::newRow("empty while bytes are missing")
        << QList<qint32>{50000, 0} << FileTransferText::EndedEarly(TransferWire::kBob, "f.bin");
}

void TestFileTransferWire::badBlockEndsTransfer()
{
    QFETCH(QList<qint32>, blocks);
    QFETCH(QString, message);
    TW w;
    QVERIFY(w.SignOn());
    const QString target = w.work.filePath(QStringLiteral("f.bin"));
    w.ui.m_listSavePaths = {target};
    const QString path = QStringLiteral("/s/f.bin");
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k"), {{path, "f.bin", 60000}}));
    qint64 offset = 0;
    for (qint32 size : blocks) {
        // Reading one request before each block shows that the blocks before the bad one were
        // accepted, and leaves the queue empty for the cancel checked below.
        QVERIFY(w.NextText().startsWith(QStringLiteral("REQUESTFILEBLOCK")));
        w.Dispatch(TW::Block(TW::kBob, path, QStringLiteral("k"), TW::Pattern(size, offset)));
        offset += size;
        // Also holds right after the bad block: the surplus must not reach the disk. A file
        // already removed has size 0 here.
        QVERIFY(QFileInfo(target).size() <= 60000);
    }
    QCOMPARE(w.NextText(), Join({"CANCELFILETRANSFER", TW::kBob, "k", path, "Receiver cancelled"}));
    QVERIFY(!QFileInfo::exists(target));
    QTRY_COMPARE(w.ui.m_listMessages, QStringList{message});
    QCOMPARE(w.controller.Row(0).m_nState, State::Cancelled);
    // A sender that carries on after the cancel must not bring the file back.
    w.Dispatch(TW::Block(TW::kBob, path, QStringLiteral("k"), TW::Pattern(10)));
    QVERIFY(w.NothingMoreSent());
    QVERIFY(!QFileInfo::exists(target));
}

// The first three names climb or start at a root or a drive and are cut to their last component.
// The fourth is a clean relative name and keeps its folders below the chosen one.
void TestFileTransferWire::namesStayInsideTheChosenFolder()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString folder = w.work.filePath(QStringLiteral("save"));
    w.ui.m_listSavePaths = {folder + QStringLiteral("/(Save all files here)")};
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k"),
                       {{"/1", "../../evil.txt", 1},
                        {"/2", "/etc/abs.txt", 1},
                        {"/3", "C:\\x\\drive.txt", 1},
                        {"/4", "folder\\sub/deep.txt", 1},
                        {"/5", "evil.txt", 1}}));
    // "../../evil.txt" has already become evil.txt, so the fifth file finds that name taken and
    // gets number 2 instead of overwriting the first.
    const QStringList expected{folder + "/evil.txt", folder + "/abs.txt", folder + "/drive.txt",
                               folder + "/folder/sub/deep.txt", folder + "/evil (2).txt"};
    QCOMPARE(w.controller.RowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w.controller.Row(i).m_strLocalName, expected[i]);
        // The files exist before any block has come, which is how a later name in the same offer
        // is seen to be taken.
        QVERIFY(QFileInfo::exists(expected[i]));
        // All five ask for their first block at once: receives do not wait for each other as sends
        // do.
        QVERIFY(w.NextText().startsWith(QStringLiteral("REQUESTFILEBLOCK")));
    }
    QCOMPARE(w.controller.FileNameText(3), QStringLiteral("deep.txt"));
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::FileTransferDir), folder);
    // Nothing was written beside the chosen folder.
    QCOMPARE(QDir(w.work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("save")});
}

// Offered names start with the chosen folder's own name, so a.jpg goes out as "photos/a.jpg"
// without the "top" above it, and the receiver can rebuild the tree. The full path goes along as
// the file's identity.
void TestFileTransferWire::folderOffersEveryFileBelowIt()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString a = w.MakeFile(QStringLiteral("top/photos/a.jpg"), 3);
    const QString b = w.MakeFile(QStringLiteral("top/photos/sub/b.jpg"), 4);
    const QString c = w.MakeFile(QStringLiteral("top/photos/sub/deeper/c.jpg"), 5);
    const QString d = w.MakeFile(QStringLiteral("d.txt"), 6);
    // An empty folder adds nothing to the offer, which lists files and no folders.
    QDir().mkpath(w.work.filePath(QStringLiteral("top/photos/empty")));
    const QString missing = w.work.filePath(QStringLiteral("missing.txt"));
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"),
                              {w.work.filePath(QStringLiteral("top/photos")), missing, d});
    // A file that cannot be opened is left out with a warning, and the rest still goes: three
    // files from the folder plus d.txt make the count of 4.
    QCOMPARE(w.ui.m_listWarnings,
             QStringList{QStringLiteral("Error: missing.txt could not be opened and will not be "
                                        "sent.")});
    const Packet* offer = w.Next();
    QCOMPARE(TW::Describe(offer),
             Join({"REQUESTFILETRANSFER", TW::kBob, "4", w.Key(offer), a, "photos/a.jpg", "3", b,
                   "photos/sub/b.jpg", "4", c, "photos/sub/deeper/c.jpg", "5", d, "d.txt", "6"}));
    QCOMPARE(w.controller.RowCount(), 4);
    QCOMPARE(w.controller.FileNameText(2), QStringLiteral("c.jpg"));
}

// When no file is left to offer, no offer of zero files may leave. The window has still been
// shown, without rows.
void TestFileTransferWire::unreadableFileIsNotOffered()
{
    TW w;
    QVERIFY(w.SignOn());
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"),
                              {w.work.filePath(QStringLiteral("gone.txt"))});
    QCOMPARE(w.ui.m_listWarnings.size(), 1);
    QCOMPARE(w.controller.RowCount(), 0);
    QCOMPARE(w.ui.m_nWindowShown, 1);
    QVERIFY(w.NothingMoreSent());
}

// An accepted offer must be checked again after the question, since its files can be cancelled
// while the user is thinking.
void TestFileTransferWire::cancelWhileAskedIsLeftOut()
{
    TW w;
    QVERIFY(w.SignOn());
    w.ui.m_listSavePaths = {w.work.filePath(QStringLiteral("(Save all files here)"))};
    // The question is up outside the offer's handler, so what arrives meanwhile is handled:
    // here the sender's cancel of one file, and its box.
    bool handledMeanwhile = false;
    w.ui.m_fnDuringQuestion = [&w, &handledMeanwhile] {
        // If the question were asked inside the handler, the cancel could not be handled until it
        // closed. Returning here leaves handledMeanwhile false, and the check below then fails.
        if (w.h.Session().IsHandlingNotification())
            return;
        auto cancel = TW::Cancel(TW::kBob, QStringLiteral("k"), QStringLiteral("/1"),
                                 QStringLiteral("Sender cancelled"));
        // Sent through the server instead of handed to the controller, so it arrives through the
        // event loop, which qWaitFor keeps running while the question is up.
        w.server.Send(*cancel);
        handledMeanwhile = QTest::qWaitFor([&w] { return !w.ui.m_listMessages.isEmpty(); }, 10000);
    };
    w.server.Send(
        *TW::Offer(TW::kBob, QStringLiteral("k"), {{"/1", "one", 10}, {"/2", "two", 10}}));
    QTRY_COMPARE(w.ui.m_listQuestions.size(), 1);
    QTRY_VERIFY(!w.controller.HasPendingOffers());
    QVERIFY(handledMeanwhile);
    QCOMPARE(w.ui.m_listMessages,
             QStringList{QStringLiteral("bob@example.com cancelled the transfer.")});
    // The cancelled file gets neither a request nor a row; just the second of the two is taken up.
    QCOMPARE(w.NextText(), Join({"REQUESTFILEBLOCK", TW::kBob, "/2", "k", "10"}));
    QVERIFY(w.NothingMoreSent());
    QCOMPARE(w.controller.RowCount(), 1);
    QCOMPARE(w.controller.FileNameText(0), QStringLiteral("two"));
}

// Limits apply to the files in one offer, the length of a name, the length of a key and the number
// of waiting offers.
void TestFileTransferWire::offersAreBounded()
{
    TW w;
    QVERIFY(w.SignOn());
    using C = CFileTransferController;
    // An offer of one file more than is taken, one of them under a name longer than a path.
    QList<std::tuple<QString, QString, qint32>> many;
    // Runs up to and including kMaxOfferFiles, which makes one file too many.
    for (int i = 0; i <= C::kMaxOfferFiles; ++i)
        many.append({QStringLiteral("/m/%1").arg(i), QStringLiteral("f%1").arg(i), 1});
    std::get<1>(many[7]) = QString(C::kMaxPathChars + 1, QLatin1Char('n'));
    // While its question is up, more offers come than may wait; the last is declined at once.
    w.ui.m_fnDuringQuestion = [&w] {
        // The offer being asked about counts as waiting too. With k0 open there is room for
        // kMaxWaitingOffers - 1 more, so the last one of this loop does not fit.
        for (int k = 1; k <= C::kMaxWaitingOffers; ++k)
            w.Dispatch(TW::Offer(TW::kBob, QStringLiteral("k%1").arg(k), {{"/one", "one", 1}}));
        // A key longer than the server takes: nothing at all.
        w.Dispatch(TW::Offer(TW::kBob, QString(C::kMaxKeyChars + 1, QLatin1Char('k')),
                             {{"/long", "long", 1}}));
    };
    // An answer that is not queued counts as yes, so there is a refusal for every question that
    // can come up.
    for (int k = 0; k <= C::kMaxWaitingOffers; ++k)
        w.ui.m_listAnswers.append(false);
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k0"), many));

    QStringList cancels;
    // Reads until no packet comes within the wait, as the number of cancels is itself under test.
    for (const Packet* p = w.Next(); p; p = w.Next(2000)) {
        QCOMPARE(p->m_strCommand.toUpper(), QStringLiteral("CANCELFILETRANSFER"));
        // The address is not among the arguments. In a cancel the key is at index 0 and the path
        // at 1, the reverse of the order in requests and blocks.
        cancels << p->GetStringAtIndex(0) + QLatin1Char(' ') + p->GetStringAtIndex(1);
    }
    // At once: the long name, then the offer beyond those that may wait. Then the declines.
    QCOMPARE(cancels.value(0), QStringLiteral("k0 /m/7"));
    QCOMPARE(cancels.value(1), QStringLiteral("k%1 /one").arg(C::kMaxWaitingOffers));
    // Two cancels at once, then one for each file of k0 that was kept except the long name, and
    // one for each of the other offers that were let in.
    QCOMPARE(cancels.size(), 2 + (C::kMaxOfferFiles - 1) + (C::kMaxWaitingOffers - 1));
    // The file beyond the limit is dropped without a cancel.
    QVERIFY(!cancels.contains(QStringLiteral("k0 /m/%1").arg(C::kMaxOfferFiles)));
    QCOMPARE(w.ui.m_listQuestions.size(), C::kMaxWaitingOffers);
    QVERIFY(w.ui.m_listQuestions.first().contains(
        QStringLiteral("sending you %1 files").arg(C::kMaxOfferFiles - 1)));
}

// A failure to write is not a refusal: the user is warned and asked again, with the failed path
// proposed, until a place works or the dialog is cancelled.
void TestFileTransferWire::writeFailureAsksForAnotherPlace()
{
    TW w;
    QVERIFY(w.SignOn());
    // A folder where the file should be: it cannot be written.
    const QString blocked = w.work.filePath(QStringLiteral("taken"));
    QDir().mkpath(blocked);
    const QString other = w.work.filePath(QStringLiteral("elsewhere/ok.txt"));
    // Two paths for each offer: the first offer fails and then succeeds, the second fails and then
    // gets an empty path, which is a cancelled dialog.
    w.ui.m_listSavePaths = {blocked, other, blocked, QString()};
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k1"), {{"/1", "ok.txt", 0}}));
    QCOMPARE(w.ui.m_listWarnings,
             QStringList{QStringLiteral("Error: Writing to %1 failed.\nPlease choose another "
                                        "location.")
                             .arg(blocked)});
    QCOMPARE(w.ui.m_listSaveAsks.size(), 2);
    QCOMPARE(w.ui.m_listSaveAsks[1].proposed, blocked);
    QCOMPARE(w.NextText(), Join({"CONFIRMSUCCESSFULTRANSFER", TW::kBob, "/1", "k1"}));
    QVERIFY(QFileInfo::exists(other));

    // Cancelled the second time, the sender hears it rather than waiting for ever.
    w.Answer(TW::Offer(TW::kBob, QStringLiteral("k2"), {{"/2", "no.txt", 5}}));
    QCOMPARE(w.NextText(),
             Join({"CANCELFILETRANSFER", TW::kBob, "k2", "/2", "Receiver cancelled"}));
    // Unlike an offer declined at the first dialog, this one has already got its row, which stays
    // and shows the cancel.
    QCOMPARE(w.controller.Row(1).m_nState, State::Cancelled);
}

// Losing the connection ends a receive and a send alike, and no cancel can be sent any more. The
// partial file is removed, and one box covers both transfers.
void TestFileTransferWire::connectionLossEndsTransfers()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString target = w.work.filePath(QStringLiteral("part.bin"));
    QVERIFY(
        w.ReceiveFirstBlock(TW::kBob, QStringLiteral("k"), QStringLiteral("/s"), 80000, target));
    const QString sent = w.MakeFile(QStringLiteral("out.bin"), 10);
    w.controller.StartSending(TW::kCarol, QStringLiteral("Carol"), {sent});

    w.server.CloseAll();
    // Waits for the loss to be noticed. The second row is then checked without waiting, so both
    // must end in the same step.
    QTRY_COMPARE_WITH_TIMEOUT(w.controller.Row(0).m_nState, State::Cancelled, 10000);
    QCOMPARE(w.controller.Row(1).m_nState, State::Cancelled);
    QVERIFY(!QFileInfo::exists(target));
    QTRY_COMPARE(w.ui.m_listMessages, QStringList{FileTransferText::ConnectionLost()});
}

// Closing the window cancels in the order of the rows. The receive and the offered send are each
// reported to their peer, but Carol never heard of the held one, so nothing goes to her.
void TestFileTransferWire::closingTheWindowCancelsEverything()
{
    TW w;
    QVERIFY(w.SignOn());
    const QString target = w.work.filePath(QStringLiteral("in.bin"));
    w.ui.m_listSavePaths = {target};
    w.Answer(TW::Offer(kDave, QStringLiteral("kd"), {{"/d", "in.bin", 80000}}));
    QVERIFY(w.NextText().startsWith(QStringLiteral("REQUESTFILEBLOCK")));
    const QString a = w.MakeFile(QStringLiteral("a.bin"), 10);
    const QString b = w.MakeFile(QStringLiteral("b.bin"), 10);
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {a});
    const QString key = w.Key(w.Next());
    w.controller.StartSending(TW::kCarol, QStringLiteral("Carol"), {b}); // held, never offered

    QSignalSpy cleared(&w.controller, &CFileTransferController::rowsCleared);
    w.controller.CloseWindow();
    QCOMPARE(w.NextText(), Join({"CANCELFILETRANSFER", kDave, "kd", "/d", "Receiver cancelled"}));
    QCOMPARE(w.NextText(), Join({"CANCELFILETRANSFER", TW::kBob, key, a, "Sender cancelled"}));
    QVERIFY(w.NothingMoreSent());
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(w.controller.RowCount(), 0);
    QVERIFY(!QFileInfo::exists(target));
    // The next transfer starts a new list.
    w.controller.StartSending(TW::kBob, QStringLiteral("Bob"), {b});
    // The offer leaves at once, which shows that the cancelled sends no longer hold the turn.
    QVERIFY(w.NextText().startsWith(QStringLiteral("REQUESTFILETRANSFER")));
    QCOMPARE(w.controller.RowCount(), 1);
    // Row numbers start again at 0; counting on from the cleared list would point at rows that are
    // gone.
    QCOMPARE(w.controller.Row(0).m_nRow, 0);
}

// A QCoreApplication gives the event loop that the sockets and the QTRY waits need; the user's
// boxes are recorded by the ui object, so no display is required.
QTEST_GUILESS_MAIN(TestFileTransferWire)
#include "tst_filetransfer_wire.moc"
