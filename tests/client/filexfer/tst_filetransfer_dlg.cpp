// The transfer window offscreen: its columns and rows, the row menu enabled by state, the
// layout, and closing it, which cancels every transfer.

#include "TransferFakes.h"

#include "contacts/widgets/AlertDlg.h"
#include "filexfer/widgets/FileTransferDlg.h"
#include "filexfer/widgets/FileTransferWindows.h"
#include "ui/IconMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using State = FileTransferRules::State;

// Drives a real transfer controller through a desk of fakes and checks what the window shows and
// what leaves for the peer. Packets are dispatched straight into the controller; the effects are
// read from the list's rows, the desk's list of sent commands and the files on disk. Each test
// builds a desk of its own, so no rows or commands carry over. Most put the dialog itself on the
// desk's controller; the last two let CFileTransferWindows make it on demand.
class TestFileTransferDlg : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndRows();
    void rowMenuFollowsState();
    void keyboardMenuUsesCurrentRow();
    void listKeepsItsMargin();
    void closingCancelsEverything_data();
    void closingCancelsEverything();
    void oneWindowMadeWhenNeeded();
    void offerAskedInTheAlertDialog();
};

namespace {
// A row that does not exist gives an empty list, because topLevelItem returns null and the loop
// never starts. Callers that take last() need the row to be there.
QStringList RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; item && c < CFileTransferDlg::kColumnCount; ++c)
        texts << item->text(c);
    return texts;
}

// A right click on a row's middle.
void RightClick(QTreeWidget* list, int row)
{
    // visualItemRect answers in viewport coordinates, so the event has to go to the viewport and
    // not to the list itself.
    const QPoint pos = list->visualItemRect(list->topLevelItem(row)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
}
} // namespace

void TestFileTransferDlg::columnsAndRows()
{
    TransferDesk d;
    // Two files dropped on one contact, before the window is there: it catches up.
    const QString a = d.MakeFile(QStringLiteral("a.txt"), 2048);
    const QString b = d.MakeFile(QStringLiteral("b.txt"), 10);
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"), {a, b});
    CFileTransferDlg dlg(d.controller);
    dlg.show();
    QTreeWidget* list = dlg.List();

    QCOMPARE(dlg.windowTitle(), QStringLiteral("File Transfer"));
    const QStringList headers{"Nickname",   "File Name",    "Size (K)",
                              "Time (sec)", "Rate (K/sec)", "% Completed"};
    // The widths of old, at least; wide enough for the figures in today's fonts.
    const QList<int> widths{75, 75, 100, 110, 75, 100};
    const QStringList widest{
        {}, {}, "99999 / 99999", "00:00:00 / 00:00:00", "9999.99 K/sec", "100 % Completed"};
    for (int c = 0; c < CFileTransferDlg::kColumnCount; ++c) {
        QCOMPARE(list->headerItem()->text(c), headers[c]);
        QVERIFY(list->columnWidth(c) >= widths[c]);
        // Strictly wider than the text. The two empty entries measure 0, so the name columns pass
        // here with any positive width.
        QVERIFY(list->columnWidth(c) > list->fontMetrics().horizontalAdvance(widest[c]));
    }
    // The nickname column has no figures to make room for, so it keeps exactly its 75 pixels.
    QCOMPARE(list->columnWidth(0), 75);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->topLevelItemCount(), 2);
    // The second file has not started: its figures stay blank until the first one is through.
    QCOMPARE(RowTexts(list, 1), (QStringList{"To: Bob", "b.txt", "", "", "", "Waiting..."}));

    // section counts from zero, so this is the fourth word of the offer: command, address, file
    // count, then the key that the packets below must carry.
    const QString key = d.session.m_listSent.front().section(QLatin1Char(' '), 3, 3);
    d.Dispatch(TransferDesk::Request(TransferDesk::kBob, a, key, 50000));
    // The request for 50 000 bytes covers the whole file: 2048 / 1024 gives 2 / 2 and 100 %. The
    // desk's clock has not moved, so the time is zero and the rate must come out as 0.00.
    QCOMPARE(RowTexts(list, 0), (QStringList{"To: Bob", "a.txt", "2 / 2", "00:00:00 / 00:00:00",
                                             "0.00 K/sec", "100 % Completed"}));
    // Having sent all the bytes is not the end of the first file; the second still waits for the
    // peer's confirmation.
    QCOMPARE(RowTexts(list, 1).last(), QStringLiteral("Waiting..."));
    d.Dispatch(TransferDesk::Confirm(TransferDesk::kBob, a, key));
    QCOMPARE(RowTexts(list, 0).last(), QStringLiteral("Finished"));
    // The confirmation did two things: it finished row 0 and started the next file in the queue.
    QCOMPARE(d.controller.Row(1).m_nState, State::Running);

    // A receipt from someone who is not a contact.
    d.ui.m_listSavePaths = {d.dir.filePath(QStringLiteral("in.txt"))};
    d.Answer(TransferDesk::Offer(QStringLiteral("eve@example.com"), QStringLiteral("k"),
                                 {{"/e/in.txt", "in.txt", 100}}));
    QCOMPARE(list->topLevelItemCount(), 3);
    // Without a contact there is no nickname, which leaves the bare prefix with its trailing
    // space.
    QCOMPARE(RowTexts(list, 2).mid(0, 2), (QStringList{"From: ", "in.txt"}));
}

void TestFileTransferDlg::rowMenuFollowsState()
{
    TransferDesk d;
    const QString a = d.MakeFile(QStringLiteral("a.txt"), 10);
    const QString b = d.MakeFile(QStringLiteral("b.txt"), 10);
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"), {a});
    const QString key = d.session.m_listSent.front().section(QLatin1Char(' '), 3, 3);
    // Confirmed before b.txt is offered, so that row 0 is finished and row 1 is running when the
    // window opens.
    d.Dispatch(TransferDesk::Confirm(TransferDesk::kBob, a, key));
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"), {b});
    CFileTransferDlg dlg(d.controller);
    dlg.show();
    // The clicks are aimed at row rectangles, so the window has to be shown and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // A finished row: the item is there, greyed.
    RightClick(dlg.List(), 0);
    QTRY_VERIFY(dlg.Menu()->isVisible());
    QCOMPARE(dlg.MenuRow(), 0);
    QCOMPARE(dlg.List()->currentItem(), dlg.List()->topLevelItem(0));
    QCOMPARE(dlg.CancelAction()->text(), QStringLiteral("Cancel File Transfer"));
    QVERIFY(!dlg.CancelAction()->isEnabled());
    // Hidden again so that the next wait for a visible menu cannot be met by this one.
    dlg.Menu()->hide();

    // A running row: choosing the item cancels it and tells the peer.
    RightClick(dlg.List(), 1);
    QTRY_VERIFY(dlg.Menu()->isVisible());
    // Checked before trigger(), which does nothing on a disabled action.
    QVERIFY(dlg.CancelAction()->isEnabled());
    dlg.CancelAction()->trigger();
    dlg.Menu()->hide();
    // No waiting here: the command must have left by the time trigger() returned.
    QVERIFY(d.session.m_listSent.last().startsWith(QStringLiteral("CANCELFILETRANSFER ")));
    QVERIFY(d.session.m_listSent.last().endsWith(QStringLiteral(" Sender cancelled")));
    QCOMPARE(RowTexts(dlg.List(), 1).last(), QStringLiteral("Cancelled"));
}

void TestFileTransferDlg::keyboardMenuUsesCurrentRow()
{
    TransferDesk d;
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"),
                              {d.MakeFile(QStringLiteral("a.txt"), 10)});
    CFileTransferDlg dlg(d.controller);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The fallback needs a current row; without one the keyboard event would name no transfer at
    // all.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
    // The menu key: no row under the place it names, the current row is meant.
    const QPoint empty(5, dlg.List()->viewport()->height() - 2);
    // The point lies 2 pixels above the viewport's lower edge, well below the single row. The
    // Keyboard reason is what tells this apart from a right click on empty space.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, empty,
                            dlg.List()->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(dlg.List()->viewport(), &event);
    QTRY_VERIFY(dlg.Menu()->isVisible());
    QCOMPARE(dlg.MenuRow(), 0);
    QVERIFY(dlg.CancelAction()->isEnabled());
    dlg.Menu()->hide();
}

void TestFileTransferDlg::listKeepsItsMargin()
{
    TransferDesk d;
    CFileTransferDlg dlg(d.controller);
    dlg.show();
    dlg.resize(400, 300);
    // Ten pixels on each side: at 400 x 300 the list is 380 x 280. The dialog's real size is used,
    // in case it did not get the size asked for.
    QTRY_COMPARE(dlg.List()->geometry(), QRect(10, 10, dlg.width() - 20, dlg.height() - 20));
}

void TestFileTransferDlg::closingCancelsEverything_data()
{
    QTest::addColumn<bool>("escape");
    // The two ways out reach the window as different events, a close and a key press, and must end
    // in the same clean-up.
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

void TestFileTransferDlg::closingCancelsEverything()
{
    QFETCH(bool, escape);
    TransferDesk d;
    const QString target = d.dir.filePath(QStringLiteral("part.bin"));
    d.ui.m_listSavePaths = {target};
    d.Answer(TransferDesk::Offer(TransferDesk::kBob, QStringLiteral("k"),
                                 {{"/s/part.bin", "part.bin", 80000}}));
    d.Dispatch(TransferDesk::Block(TransferDesk::kBob, QStringLiteral("/s/part.bin"),
                                   QStringLiteral("k"), TransferDesk::Pattern(50000)));
    // 50 000 of 80 000 bytes have arrived, so there is a partial file on disk for the close to
    // remove.
    QCOMPARE(QFileInfo(target).size(), 50000);
    // Emptied so that the comparison below sees nothing but what closing sends.
    d.session.m_listSent.clear();

    // Made with new because the dialog deletes itself; on the stack it would be destroyed twice.
    // The QPointer turns null when it goes.
    QPointer<CFileTransferDlg> dlg = new CFileTransferDlg(d.controller);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    if (escape)
        QTest::keyClick(dlg, Qt::Key_Escape);
    else
        dlg->close();
    QTRY_VERIFY(dlg.isNull()); // it deletes itself
    // The whole list is compared: one cancel for the one transfer, with the receiver's wording
    // because this side was receiving.
    QCOMPARE(d.session.m_listSent,
             QStringList{QStringLiteral(
                 "CANCELFILETRANSFER BOB@EXAMPLE.COM k /s/part.bin Receiver cancelled")});
    QVERIFY(!QFileInfo::exists(target));
    // Closing drops the rows too, instead of keeping them as cancelled.
    QCOMPARE(d.controller.RowCount(), 0);
}

void TestFileTransferDlg::oneWindowMadeWhenNeeded()
{
    // The real window keeper stands where the other tests have the recording screen, so the
    // controller's own calls make the window.
    TransferDeskOf<CFileTransferWindows> d;
    QVERIFY(!d.ui.Window());
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"),
                              {d.MakeFile(QStringLiteral("a.txt"), 10)});
    QPointer<CFileTransferDlg> first = d.ui.Window();
    QVERIFY(first && first->isVisible());
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"),
                              {d.MakeFile(QStringLiteral("b.txt"), 10)});
    // The second send must reuse the open window and add its row there.
    QCOMPARE(d.ui.Window(), first.data());
    QCOMPARE(first->List()->topLevelItemCount(), 2);

    // The session closes it when the user signs off: every transfer is cancelled.
    d.ui.CloseWindow();
    QTRY_VERIFY(first.isNull());
    QVERIFY(d.session.m_listSent.last().startsWith(QStringLiteral("CANCELFILETRANSFER ")));
    QCOMPARE(d.controller.RowCount(), 0);
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"),
                              {d.MakeFile(QStringLiteral("c.txt"), 10)});
    QVERIFY(d.ui.Window());
    // One row, not three: the new window starts from an emptied controller and shows c.txt alone.
    QCOMPARE(d.ui.Window()->List()->topLevelItemCount(), 1);
}

void TestFileTransferDlg::offerAskedInTheAlertDialog()
{
    TransferDeskOf<CFileTransferWindows> d;
    QSignalSpy noted(&d.ui, &CFileTransferWindows::fileOfferNoted);
    QSignalSpy cleared(&d.ui, &CFileTransferWindows::fileOfferCleared);
    // The question runs its own loop: the user's answer comes from inside it.
    QString caption, question;
    // Stays -1 if the question never came up, which tells that apart from a question shown before
    // the offer was noted.
    int notedWhileUp = -1;
    QTimer user;
    // Answer does not return while the question is up, so a timer polls for the dialog every 10 ms
    // from inside the question's loop.
    connect(&user, &QTimer::timeout, &user, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<CAlertDlg*>(w);
            // An alert that exists but is not running yet is passed over; a later tick finds it.
            if (!alert || !alert->IsRunning())
                continue;
            caption = alert->windowTitle();
            question = alert->QuestionText();
            notedWhileUp = int(noted.size());
            // Stopped before the click, so that no further tick answers a second time.
            user.stop();
            alert->CancelButton()->click();
            return;
        }
    });
    user.start(10);
    d.Answer(
        TransferDesk::Offer(TransferDesk::kBob, QStringLiteral("k"), {{"/b/x.txt", "x.txt", 10}}));
    QCOMPARE(caption, QStringLiteral("File Transfer"));
    QCOMPARE(question, QStringLiteral("Bob (bob@example.com) is sending you a file called x.txt. "
                                      "Do you want to accept it?"));
    QCOMPARE(notedWhileUp, 1); // the tray blinks while it is up
    QCOMPARE(cleared.size(), 1);
    // Both signals must carry the same first argument, so that a listener can match the clearing
    // to the offer it noted.
    QCOMPARE(cleared.first().first(), noted.first().first());
    // Refusing an offer is sent as a receiver's cancel, with the offer's key and path.
    QCOMPARE(d.session.m_listSent,
             QStringList{QStringLiteral("CANCELFILETRANSFER BOB@EXAMPLE.COM k /b/x.txt "
                                        "Receiver cancelled")});
    // A refused offer never becomes a transfer, so no window is made for it.
    QVERIFY(!d.ui.Window());
}

QTEST_MAIN(TestFileTransferDlg)
#include "tst_filetransfer_dlg.moc"
