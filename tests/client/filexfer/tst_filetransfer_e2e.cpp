// File transfers between two users through the real qvserverd: a folder with sub-folders and
// a 5 MB file arrives byte for byte, a receiver cancels midway, and a sender's sign-off ends
// the receipt on the other side.

#include "TransferUsers.h"

#include "filexfer/FileTransferTexts.h"

#include <QCryptographicHash>
#include <QDirIterator>

using namespace TwoUsers;
using State = FileTransferRules::State;

namespace {

// Reads the file through the hash to its end. A file that cannot be opened gives an empty array,
// while an empty file still gives a full 32-byte hash, so a missing file does not pass for an
// empty one.
QByteArray Checksum(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// Every file below a folder, by its path relative to it, with its checksum.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    // A map sorts by path, so two trees compare equal whatever order the folders were listed in.
    QMap<QString, QByteArray> tree;
    // Hidden is needed for the dot file. Folders themselves are not listed, so an empty one would
    // go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative paths such as sub/b.bin make the sender's and the receiver's folders
        // comparable.
        tree.insert(QDir(folder).relativeFilePath(path), Checksum(path));
    }
    return tree;
}

// The row count must match exactly; otherwise a check made before all the rows exist could pass
// too early.
bool AllFinished(const CFileTransferController& transfers, int rows)
{
    if (transfers.RowCount() != rows)
        return false;
    for (int i = 0; i < rows; ++i) {
        if (transfers.Row(i).m_nState != State::Finished)
            return false;
    }
    return true;
}

} // namespace

// Runs pairs of users, each with a session and a transfer controller, against one server process.
// Meet brings both online, StartBigTransfer gets a file under way, and the tests then look at both
// sides: row states, messages shown and files on disk. Whatever has to cross the server is waited
// for; what a user's own call does is checked at once.
class TestFileTransferEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void folderArrivesWhole();
    void receiverCancelsMidway();
    void senderSignOffEndsTheReceipt();

private:
    // Two users who have each other as contacts, both signed on.
    bool Meet(Sharer& ann, Sharer& bob);
    // ann offers a file of the size to bob, who saves it; true once bob has some of it.
    bool StartBigTransfer(Sharer& ann, Sharer& bob, qint64 size, QString* target);

    // Shared by all the tests, so each registers addresses of its own (ann, ann2, ann3).
    ServerProcess m_server;
};

void TestFileTransferEndToEnd::initTestCase()
{
    // Set for the whole process, and before any user makes a packet.
    Packet::SetVersion(QStringLiteral("3.00"));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

bool TestFileTransferEndToEnd::Meet(Sharer& ann, Sharer& bob)
{
    // Both accounts are registered before either signs on, and the chain stops at the first step
    // that fails.
    return ann.Register(m_server, bob.email) && bob.Register(m_server, ann.email) &&
           ann.SignOn(m_server) && bob.SignOn(m_server) &&
           QTest::qWaitFor(
               [&] {
                   // ann is the one who sends, so it is her view of bob that has to be online
                   // before a test goes on.
                   const auto contact = ann.h.m_contacts.FindContact(bob.email, {});
                   return contact && contact->m_bOnline;
               },
               kWaitMs);
}

void TestFileTransferEndToEnd::folderArrivesWhole()
{
    Sharer ann(QStringLiteral("ann@xfer.example"));
    Sharer bob(QStringLiteral("bob@xfer.example"));
    QVERIFY(Meet(ann, bob));

    const QString album = ann.Folder(QStringLiteral("album"));
    // The sizes cover different cases with blocks of 50 000 bytes: 1000 fits in one, 0 needs no
    // data, 120 000 takes three (50 000 + 50 000 + 20 000) and 5 MB takes 105.
    TransferPackets::MakeFileIn(ann.files, QStringLiteral("album/a.txt"), 1000);
    TransferPackets::MakeFileIn(ann.files, QStringLiteral("album/empty.dat"), 0);
    TransferPackets::MakeFileIn(ann.files, QStringLiteral("album/sub/b.bin"), 120000);
    TransferPackets::MakeFileIn(ann.files, QStringLiteral("album/sub/deeper/big.bin"),
                                5 * 1024 * 1024);
    TransferPackets::MakeFileIn(ann.files, QStringLiteral("album/sub/deeper/.hidden"), 77);
    const QMap<QString, QByteArray> sent = Tree(album);
    // Makes sure the empty and the hidden file are in the list, or the comparison at the end would
    // not cover them.
    QCOMPARE(sent.size(), 5);

    // This answer names a place and not a file: the whole album is saved in the folder that holds
    // it.
    bob.ui.m_listSavePaths = {bob.Folder(QStringLiteral("(Save all files here)"))};
    ann.transfers.StartSending(bob.email, QStringLiteral("bob"), {album});
    // One question stands for the whole folder, not one per file.
    QTRY_COMPARE_WITH_TIMEOUT(bob.ui.m_listQuestions.size(), 1, kWaitMs);
    QVERIFY(bob.ui.m_listQuestions.first().contains(QStringLiteral("sending you 5 files")));

    // One file at a time: 5 MB in blocks of 50 000 bytes takes a few seconds.
    QTRY_VERIFY_WITH_TIMEOUT(AllFinished(bob.transfers, 5), 120000);
    // The sender finishes after the receiver, once the last confirmation has come back through the
    // server.
    QTRY_VERIFY_WITH_TIMEOUT(AllFinished(ann.transfers, 5), kWaitMs);
    QCOMPARE(Tree(bob.Folder(QStringLiteral("album"))), sent);
    QVERIFY(QFileInfo(bob.Folder(QStringLiteral("album/sub/deeper"))).isDir());
    QVERIFY(bob.ui.m_listMessages.isEmpty());
    QVERIFY(ann.ui.m_listMessages.isEmpty());
}

bool TestFileTransferEndToEnd::StartBigTransfer(Sharer& ann, Sharer& bob, qint64 size,
                                                QString* target)
{
    *target = bob.Folder(QStringLiteral("big.bin"));
    bob.ui.m_listSavePaths = {*target};
    // Taken before the send: the new transfer will get this index, whatever rows are already
    // there.
    const int row = bob.transfers.RowCount();
    ann.transfers.StartSending(bob.email, QStringLiteral("bob"),
                               {TransferPackets::MakeFileIn(ann.files, "big.bin", size)});
    return QTest::qWaitFor(
        [&] {
            // The count is tested first because the row does not exist until the offer is
            // accepted. 100 000 bytes is two blocks, a small part of the 20 MB the callers send,
            // so the transfer is still running when they act.
            return bob.transfers.RowCount() > row && bob.transfers.Row(row).m_nBytesDone >= 100000;
        },
        kWaitMs);
}

void TestFileTransferEndToEnd::receiverCancelsMidway()
{
    Sharer ann(QStringLiteral("ann2@xfer.example"));
    Sharer bob(QStringLiteral("bob2@xfer.example"));
    QVERIFY(Meet(ann, bob));
    QString target;
    QVERIFY(StartBigTransfer(ann, bob, 20 * 1024 * 1024, &target));
    QVERIFY(QFileInfo::exists(target));

    bob.transfers.CancelRow(0);
    // The partial file must be gone as soon as CancelRow returns; ann's side below has to wait for
    // the server.
    QVERIFY(!QFileInfo::exists(target));
    QTRY_COMPARE_WITH_TIMEOUT(ann.transfers.Row(0).m_nState, State::Cancelled, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ann.ui.m_listMessages,
                              QStringList{FileTransferText::PeerCancelled(bob.email)}, kWaitMs);
    QCOMPARE(bob.transfers.Row(0).m_nState, State::Cancelled);
    // The one who cancelled gets no message about it; only the peer is told.
    QVERIFY(bob.ui.m_listMessages.isEmpty());

    // The sender's queue is free again: the next file goes at once.
    bob.ui.m_listSavePaths = {bob.Folder(QStringLiteral("small.txt"))};
    ann.transfers.StartSending(bob.email, QStringLiteral("bob"),
                               {TransferPackets::MakeFileIn(ann.files, "small.txt", 10)});
    // The cancelled transfer keeps row 0, so the new file is row 1.
    QTRY_VERIFY_WITH_TIMEOUT(
        ann.transfers.RowCount() == 2 && ann.transfers.Row(1).m_nState == State::Finished, kWaitMs);
    QCOMPARE(Checksum(bob.Folder(QStringLiteral("small.txt"))),
             Checksum(ann.files.filePath(QStringLiteral("small.txt"))));
}

void TestFileTransferEndToEnd::senderSignOffEndsTheReceipt()
{
    Sharer ann(QStringLiteral("ann3@xfer.example"));
    Sharer bob(QStringLiteral("bob3@xfer.example"));
    QVERIFY(Meet(ann, bob));
    QString target;
    QVERIFY(StartBigTransfer(ann, bob, 20 * 1024 * 1024, &target));

    // ann cancels nothing herself; her sign-off alone has to end the transfer on bob's side.
    ann.h.Session().LogOff();
    QTRY_COMPARE_WITH_TIMEOUT(bob.transfers.Row(0).m_nState, State::Cancelled, kWaitMs);
    QVERIFY(!QFileInfo::exists(target));
    // bob is shown the server's text here, not the one for a peer who cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(bob.ui.m_listMessages,
                              QStringList{FileTransferText::ServerCancelled()}, kWaitMs);
    // The recording screen has no window to close, so ann's row is still there to be read as
    // cancelled.
    QCOMPARE(ann.transfers.Row(0).m_nState, State::Cancelled);
}

QTEST_MAIN(TestFileTransferEndToEnd)
#include "tst_filetransfer_e2e.moc"
