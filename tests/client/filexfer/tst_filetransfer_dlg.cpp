// The transfer window offscreen: its columns and rows, the row menu enabled by state, the
// layout, and closing it, which cancels every transfer.

#include "TransferFakes.h"

#include "filexfer/widgets/FileTransferDlg.h"
#include "ui/IconMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QtTest>

using State = FileTransferRules::State;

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
};

namespace {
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
    const QList<int> widths{75, 75, 100, 110, 75, 100};
    for (int c = 0; c < CFileTransferDlg::kColumnCount; ++c) {
        QCOMPARE(list->headerItem()->text(c), headers[c]);
        QCOMPARE(list->columnWidth(c), widths[c]);
    }
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(RowTexts(list, 1), (QStringList{"To: Bob", "b.txt", "", "", "", "Waiting..."}));

    const QString key = d.session.m_listSent.front().section(QLatin1Char(' '), 3, 3);
    d.Dispatch(TransferDesk::Request(TransferDesk::kBob, a, key, 50000));
    QCOMPARE(RowTexts(list, 0), (QStringList{"To: Bob", "a.txt", "2 / 2", "00:00:00 / 00:00:00",
                                             "0.00 K/sec", "100 % Completed"}));
    QCOMPARE(RowTexts(list, 1).last(), QStringLiteral("Waiting..."));
    d.Dispatch(TransferDesk::Confirm(TransferDesk::kBob, a, key));
    QCOMPARE(RowTexts(list, 0).last(), QStringLiteral("Finished"));
    QCOMPARE(d.controller.Row(1).m_nState, State::Running);

    // A receipt from someone who is not a contact.
    d.ui.m_listSavePaths = {d.dir.filePath(QStringLiteral("in.txt"))};
    d.Dispatch(TransferDesk::Offer(QStringLiteral("eve@example.com"), QStringLiteral("k"),
                                   {{"/e/in.txt", "in.txt", 100}}));
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(RowTexts(list, 2).mid(0, 2), (QStringList{"From: ", "in.txt"}));
}

void TestFileTransferDlg::rowMenuFollowsState()
{
    TransferDesk d;
    const QString a = d.MakeFile(QStringLiteral("a.txt"), 10);
    const QString b = d.MakeFile(QStringLiteral("b.txt"), 10);
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"), {a});
    const QString key = d.session.m_listSent.front().section(QLatin1Char(' '), 3, 3);
    d.Dispatch(TransferDesk::Confirm(TransferDesk::kBob, a, key));
    d.controller.StartSending(TransferDesk::kBob, QStringLiteral("Bob"), {b});
    CFileTransferDlg dlg(d.controller);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // A finished row: the item is there, greyed.
    RightClick(dlg.List(), 0);
    QTRY_VERIFY(dlg.Menu()->isVisible());
    QCOMPARE(dlg.MenuRow(), 0);
    QCOMPARE(dlg.List()->currentItem(), dlg.List()->topLevelItem(0));
    QCOMPARE(dlg.CancelAction()->text(), QStringLiteral("Cancel File Transfer"));
    QVERIFY(!dlg.CancelAction()->isEnabled());
    dlg.Menu()->hide();

    // A running row: choosing the item cancels it and tells the peer.
    RightClick(dlg.List(), 1);
    QTRY_VERIFY(dlg.Menu()->isVisible());
    QVERIFY(dlg.CancelAction()->isEnabled());
    dlg.CancelAction()->trigger();
    dlg.Menu()->hide();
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
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
    // The menu key: no row under the place it names, the current row is meant.
    const QPoint empty(5, dlg.List()->viewport()->height() - 2);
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
    QTRY_COMPARE(dlg.List()->geometry(), QRect(10, 10, dlg.width() - 20, dlg.height() - 20));
}

void TestFileTransferDlg::closingCancelsEverything_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

void TestFileTransferDlg::closingCancelsEverything()
{
    QFETCH(bool, escape);
    TransferDesk d;
    const QString target = d.dir.filePath(QStringLiteral("part.bin"));
    d.ui.m_listSavePaths = {target};
    d.Dispatch(TransferDesk::Offer(TransferDesk::kBob, QStringLiteral("k"),
                                   {{"/s/part.bin", "part.bin", 80000}}));
    d.Dispatch(TransferDesk::Block(TransferDesk::kBob, QStringLiteral("/s/part.bin"),
                                   QStringLiteral("k"), TransferDesk::Pattern(50000)));
    QCOMPARE(QFileInfo(target).size(), 50000);
    d.session.m_listSent.clear();

    QPointer<CFileTransferDlg> dlg = new CFileTransferDlg(d.controller);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    if (escape)
        QTest::keyClick(dlg, Qt::Key_Escape);
    else
        dlg->close();
    QTRY_VERIFY(dlg.isNull()); // it deletes itself
    QCOMPARE(d.session.m_listSent,
             QStringList{QStringLiteral(
                 "CANCELFILETRANSFER BOB@EXAMPLE.COM k /s/part.bin Receiver cancelled")});
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(d.controller.RowCount(), 0);
}

QTEST_MAIN(TestFileTransferDlg)
#include "tst_filetransfer_dlg.moc"
