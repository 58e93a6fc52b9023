// The contact list editor and its dialogs offscreen: the tree, in-place editing, dragging with
// the auto-scroll, Add group / Add names / Delete, the two kinds of Select Group, Notify Friends,
// and the windows of group exchange.

#include "ClientFakes.h"
#include "EditorFixtures.h"

#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/EditorTexts.h"
#include "contacts/widgets/AddGroupDlg.h"
#include "contacts/widgets/AddNamesDlg.h"
#include "contacts/widgets/ContactEditTree.h"
#include "contacts/widgets/ContactListDlg.h"
#include "contacts/widgets/NotifyFriendsDlg.h"
#include "contacts/widgets/ReceiveGroupDlg.h"
#include "contacts/widgets/SelectGroupDlg.h"
#include "contacts/widgets/SendGroupDlg.h"
#include "contacts/widgets/SendGroupEditDlg.h"
#include "contacts/widgets/SortedListWidget.h"

#include "messaging/widgets/ContactCheckList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Builds the start list that nearly every editor here works on. Groups and names are added out of
// display order, "Work" before "friends" and bob before Al, so an expected "friends: Al,bob"
// proves that the tree sorts. The capital W matters too: by character code "Work" would come
// before "friends", and only an order that ignores case puts it last.
QList<GroupSnapshot> Snapshots(int extraGroups = 0)
{
    CContactList list;
    list.SetState(2);
    for (const char* g : {"Work", "friends"})
        list.AddGroup(QString::fromLatin1(g), true);
    // The number is padded to two digits, so 40 extra groups run from "Group 00" to "Group 39" and
    // their text order is their number order. They sort between "friends" and "Work".
    for (int i = 0; i < extraGroups; ++i)
        list.AddGroup(QStringLiteral("Group %1").arg(i, 2, 10, QLatin1Char('0')), true);
    list.AddContact(QStringLiteral("friends"), QStringLiteral("bob@x.org"), QStringLiteral("bob"));
    list.AddContact(QStringLiteral("friends"), QStringLiteral("al@x.org"), QStringLiteral("Al"));
    list.AddContact(QStringLiteral("Work"), QStringLiteral("dan@x.org"), QStringLiteral("Dan"));
    // The list itself dies on return, so an editor made from the result has only the snapshots and
    // no live contact list behind it.
    return list.GetGroupSnapshots();
}

// Reads the tree as the user sees it, one line for each top-level item in display order. A group
// without names still gives a line, with the blank after the colon left in place, which is why the
// expected value of an emptied group is "Work: ".
QStringList Labels(const QTreeWidget* tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* g = tree->topLevelItem(i);
        QStringList names;
        for (int j = 0; j < g->childCount(); ++j)
            names << g->child(j)->text(0);
        labels << g->text(0) + QStringLiteral(": ") + names.join(u',');
    }
    return labels;
}

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Commits into an empty throw-away list and turns the returned packets into lines, so a test can
// read what an edit would send without a session. The lines keep the order in which Commit
// returned the packets.
QStringList Sent(const CContactEditor& editor)
{
    CContactList list;
    QStringList lines;
    for (const auto& packet : editor.Commit(list))
        lines << PacketLine(*packet);
    return lines;
}

// Plays a drag by sending the enter and drop events straight to the viewport, with the point in
// viewport coordinates as visualItemRect gives them. The events only borrow the mime data, so the
// unique_ptr has to live until both are delivered. sendEvent returns after the tree has handled
// the event, and callers may check the result at once.
void Drop(CContactEditTree* tree, const QString& email, const QString& group, QPoint at)
{
    std::unique_ptr<QMimeData> data(CContactEditTree::MakeDragData(email, group));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
}

// Stands in for both sides of the group exchange and writes each call down as text. What it
// returns, m_bClose, tells the window whether it may close: with false a send window stays up
// after OK. OnGroupCancel has no such answer and is only counted.
struct RecordingGroupHandler : IGroupRecipientsHandler, IGroupEditHandler
{
    bool OnRecipientsChosen(const QStringList& emails) override
    {
        // A choice of nobody is recorded as an empty string and not skipped, so the number of
        // entries is also the number of times OK reached the handler.
        m_listRecipients << emails.join(u',');
        return m_bClose;
    }
    bool OnGroupOk(const QString& name, const QList<GroupMember>& chosen) override
    {
        QStringList emails;
        for (const GroupMember& m : chosen)
            emails << m.m_strEmail + u'=' + m.m_strNickname;
        m_listOk << name + u':' + emails.join(u',');
        return m_bClose;
    }
    void OnGroupCancel() override { ++m_nCancels; }
    bool m_bClose = true;
    QStringList m_listRecipients;
    QStringList m_listOk;
    int m_nCancels = 0;
};

} // namespace

class TestContactEditorWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The version belongs to the Packet class and not to one packet, so it is set once, before the
    // first test function builds or reads a packet.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void treeShowsTheWorkingCopy()
    {
        CContactEditor editor(Snapshots());
        RecordingEditorHost host;
        CContactListDlg dlg(editor, host);
        dlg.show();
        CContactEditTree* tree = dlg.Tree();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Contact List"));
        // Each level in name order, ignoring case; groups start closed.
        QCOMPARE(Labels(tree), QStringList({"friends: Al,bob", "Work: Dan"}));
        QVERIFY(!tree->topLevelItem(0)->isExpanded());

        // The address label follows the selection: a name shows its address, and moving on to a
        // group has to clear it again, so that no address of an earlier name is left standing.
        dlg.SelectItem(dlg.NameItem(QStringLiteral("friends"), QStringLiteral("bob@x.org")));
        QCOMPARE(dlg.EmailLabel()->text(), QStringLiteral("bob@x.org"));
        dlg.SelectItem(dlg.GroupItem(QStringLiteral("Work")));
        QCOMPARE(dlg.EmailLabel()->text(), QString());

        // A click on a group's folder opens it, another closes it.
        QTreeWidgetItem* work = dlg.GroupItem(QStringLiteral("Work"));
        // Measured once and used for both clicks. That works because "Work" is the last group and
        // the one above it stays closed: opening "Work" adds rows below it only, and its own row
        // does not move.
        const QRect row = tree->visualItemRect(work);
        // The rectangle of an item starts after the indentation, so four pixels in from its left
        // side is on the folder and not on the branch arrow, which would open the group by Qt's
        // own handling.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          row.topLeft() + QPoint(4, row.height() / 2));
        QVERIFY(work->isExpanded());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          row.topLeft() + QPoint(4, row.height() / 2));
        QVERIFY(!work->isExpanded());
    }

    void addGroupAndDelete()
    {
        CContactEditor editor(Snapshots());
        RecordingEditorHost host;
        CContactListDlg dlg(editor, host);
        dlg.show();

        // The handler has to be armed before the click, because the click opens a modal dialog and
        // returns only when that dialog has closed. Armed afterwards, it would never get its turn.
        WhenModal<CAddGroupDlg>([](CAddGroupDlg* d) {
            d->NameEdit()->setText(QStringLiteral("Family"));
            d->accept();
        });
        dlg.AddGroupButton()->click();
        QCOMPARE(dlg.Tree()->currentItem(), dlg.GroupItem(QStringLiteral("Family")));
        WhenModal<CAddGroupDlg>([](CAddGroupDlg* d) {
            d->NameEdit()->setText(QStringLiteral("Family"));
            d->accept();
        });
        // The same name a second time, now through the slot and not the button. Adding it the
        // first time gave no message, so the list of messages holds exactly one after this call.
        dlg.OnAddGroup();
        QCOMPARE(host.m_listMessages, QStringList{"Group already exists."});

        // clearSelection takes away the selection but leaves the current item where it was, here
        // on "Family". The answer "Nothing selected." therefore shows that OnDelete goes by the
        // selection; going by the current item would have asked about removing the group.
        dlg.Tree()->clearSelection();
        dlg.OnDelete();
        QCOMPARE(host.m_listMessages.last(), QStringLiteral("Nothing selected."));

        dlg.SelectItem(dlg.NameItem(QStringLiteral("friends"), QStringLiteral("al@x.org")));
        // Answers are used in order: the first Delete is refused and the name stays, the second is
        // confirmed and it goes. The item is looked up afresh each time, because a pointer kept
        // from before could belong to a deleted item.
        host.m_listAnswers = {false, true};
        dlg.OnDelete();
        QVERIFY(dlg.NameItem(QStringLiteral("friends"), QStringLiteral("al@x.org")));
        dlg.OnDelete();
        QVERIFY(!dlg.NameItem(QStringLiteral("friends"), QStringLiteral("al@x.org")));
        QCOMPARE(host.m_listAsked, QStringList({"Are you sure you want to remove this name?",
                                                "Are you sure you want to remove this name?"}));

        dlg.SelectItem(dlg.GroupItem(QStringLiteral("Work")));
        // Both scripted answers are used up by now, and the group is still expected to go, so this
        // step relies on the host answering yes when its list is empty.
        dlg.OnDelete();
        QCOMPARE(host.m_listAsked.last(),
                 QStringLiteral("Are you sure you want to remove this entire group?"));
        QCOMPARE(Labels(dlg.Tree()), QStringList({"Family: ", "friends: bob"}));
        // Deleting a group also lists its names: dan was never deleted by hand, yet stands in
        // DELETENAMES with "Work", next to al from "friends". ADDNAMES and CHANGENAMES have
        // nothing to carry and are part of the batch all the same, so a commit here is five
        // packets long.
        QCOMPARE(Sent(editor), QStringList({"DELETEGROUPS SERVER Work", "ADDGROUPS SERVER Family 1",
                                            "DELETENAMES SERVER al@x.org friends dan@x.org Work",
                                            "ADDNAMES SERVER", "CHANGENAMES SERVER"}));
    }

    // One click on Add Names leads through three modal windows: choose the group, type the names,
    // choose whom to notify. Each handler arms the next one just before it presses the button that
    // opens it, so the nesting of the lambdas follows the nesting of the dialogs.
    void addNamesThenNotifyFriends()
    {
        CContactEditor editor(Snapshots());
        RecordingEditorHost host;
        host.m_registered.insert(QStringLiteral("zoe@x.org"), QStringLiteral("Zoe"));
        CContactListDlg dlg(editor, host);
        dlg.show();
        dlg.SelectItem(dlg.NameItem(QStringLiteral("Work"), QStringLiteral("dan@x.org")));

        QString preselected;
        WhenModal<CSelectGroupDlg>([&](CSelectGroupDlg* d) {
            // Copied out as text, because the dialog belongs to the running call and the
            // comparison is made after the click has returned. The group comes from the selection
            // in the tree: dan is selected, so "Work" is offered.
            preselected = d->List()->currentItem()->text();
            WhenModal<CAddNamesDlg>([&](CAddNamesDlg* names) {
                // The four entries take different ways. Zoe is registered and her address is put
                // in lower case; new.one is not registered and gets the part before the @ as
                // nickname; "nobody" is no address; dan is refused although typed only once,
                // because "Work" holds him already. Two rows remain.
                for (const char* typed : {"Zoe@X.org", "new.one@x.org", "nobody", "dan@x.org"}) {
                    names->EmailEdit()->setText(QString::fromLatin1(typed));
                    QTest::keyClick(names->EmailEdit(), Qt::Key_Return);
                }
                QCOMPARE(names->Rows()->topLevelItemCount(), 2);
                // Rows are in name order and not in the order typed: new.one comes first although
                // Zoe was entered before it. The click below on row 1 therefore has to bring up
                // Zoe's address.
                QCOMPARE(names->Rows()->topLevelItem(0)->text(0), QStringLiteral("new.one"));
                // A click on a row puts its address in the field.
                QTest::mouseClick(
                    names->Rows()->viewport(), Qt::LeftButton, {},
                    names->Rows()->visualItemRect(names->Rows()->topLevelItem(1)).center());
                QCOMPARE(names->EmailEdit()->text(), QStringLiteral("zoe@x.org"));
                WhenModal<CNotifyFriendsDlg>([](CNotifyFriendsDlg* n) { n->accept(); });
                names->DoneButton()->click();
            });
            // The button is found by its place among the dialog's children, which follows the
            // order of creation. A button created ahead of Next would shift the index, here and in
            // the other tests that use at(1).
            d->findChildren<QPushButton*>().at(1)->click(); // Next
        });
        dlg.AddNamesButton()->click();

        QCOMPARE(preselected, QStringLiteral("Work"));
        QCOMPARE(host.m_listMessages, QStringList({"Please enter a valid email address.",
                                                   "You have already entered this email."}));
        // Only addresses that passed the checks in the dialog reach the name check, already in
        // lower case. "nobody" and dan are turned away before it and cost no question to the
        // server.
        QCOMPARE(host.m_listChecked, QStringList({"zoe@x.org", "new.one@x.org"}));
        // Accepting the notify window unchanged invites those it offers, and that is new.one
        // alone: Zoe is registered and so needs no invitation.
        QCOMPARE(host.m_listInvited, QList<QStringList>{{"new.one@x.org"}});
        QCOMPARE(Labels(dlg.Tree()), QStringList({"friends: Al,bob", "Work: Dan,new.one,Zoe"}));
        // Zoe was typed first but stands last among the added rows, and hers is the address shown
        // when all the windows have closed.
        QCOMPARE(dlg.EmailLabel()->text(), QStringLiteral("zoe@x.org"));
    }

    void labelsEditedInPlace()
    {
        CContactEditor editor(Snapshots());
        RecordingEditorHost host;
        CContactListDlg dlg(editor, host);
        dlg.show();
        CContactEditTree* tree = dlg.Tree();
        // The item pointers of dan and later of "Work" are kept through the whole test on purpose.
        // The checks after the rename compare them with fresh lookups, so an implementation that
        // rebuilt the tree would not pass.
        QTreeWidgetItem* dan = dlg.NameItem(QStringLiteral("Work"), QStringLiteral("dan@x.org"));
        dlg.GroupItem(QStringLiteral("Work"))->setExpanded(true);

        // A real edit: F2, type, Return.
        dlg.SelectItem(dan);
        QTest::keyClick(tree, Qt::Key_F2);
        // An item view makes its in-place editor a child of the viewport, which is how the line is
        // found here. It exists only while the edit is open.
        auto* line = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(line);
        line->setText(QStringLiteral("  Daniel  "));
        QTest::keyClick(line, Qt::Key_Return);
        // The delegate commits on its next turn of the event loop.
        QTRY_COMPARE(dan->text(0), QStringLiteral("Daniel"));

        // White space only keeps the old label; another group's name is refused with a word.
        emit tree->labelEdited(dan, QStringLiteral("   "));
        QCOMPARE(dan->text(0), QStringLiteral("Daniel"));
        QTreeWidgetItem* work = dlg.GroupItem(QStringLiteral("Work"));
        emit tree->labelEdited(work, QStringLiteral("friends"));
        // Exactly one message after two rejected edits: the blank label is dropped without a word,
        // and only the name already in use is reported.
        QCOMPARE(host.m_listMessages, QStringList{"Group already exists."});
        QCOMPARE(work->text(0), QStringLiteral("Work"));

        // A renamed group keeps its item, open as it was, and its names follow it.
        emit tree->labelEdited(work, QStringLiteral(" Job "));
        QCOMPARE(dlg.GroupItem(QStringLiteral("Job")), work);
        QVERIFY(work->isExpanded());
        QCOMPARE(dlg.NameItem(QStringLiteral("Job"), QStringLiteral("dan@x.org")), dan);
        QCOMPARE(Labels(tree), QStringList({"friends: Al,bob", "Job: Daniel"}));
        // The nickname was changed before the group was renamed, and the batch shows that order.
        // CHANGENAMES names the old group "Work", while ADDNAMES carries the finished nickname
        // into "Job". DELETENAMES takes dan out of the old group, since a rename goes out as a
        // deletion and an addition.
        QCOMPARE(Sent(editor), QStringList({"DELETEGROUPS SERVER Work", "ADDGROUPS SERVER Job 1",
                                            "DELETENAMES SERVER dan@x.org Work",
                                            "ADDNAMES SERVER dan@x.org Daniel Job",
                                            "CHANGENAMES SERVER dan@x.org Daniel Work"}));
    }

    void namesDraggedBetweenGroups()
    {
        CContactEditor editor(Snapshots());
        RecordingEditorHost host;
        CContactListDlg dlg(editor, host);
        dlg.show();
        CContactEditTree* tree = dlg.Tree();
        QTreeWidgetItem* friends = dlg.GroupItem(QStringLiteral("friends"));
        // The group must be open before the first drop: a name in a closed group has no row on
        // screen, and its rectangle would be empty.
        friends->setExpanded(true);

        // Onto a name: it joins that name's group and is selected.
        Drop(tree, QStringLiteral("dan@x.org"), QStringLiteral("Work"),
             tree->visualItemRect(
                     dlg.NameItem(QStringLiteral("friends"), QStringLiteral("bob@x.org")))
                 .center());
        QCOMPARE(Labels(tree), QStringList({"friends: Al,bob,Dan", "Work: "}));
        QCOMPARE(tree->currentItem(),
                 dlg.NameItem(QStringLiteral("friends"), QStringLiteral("dan@x.org")));
        QCOMPARE(dlg.EmailLabel()->text(), QStringLiteral("dan@x.org"));

        // Onto a closed group: it moves there and the address under the tree is cleared.
        Drop(tree, QStringLiteral("al@x.org"), QStringLiteral("friends"),
             tree->visualItemRect(dlg.GroupItem(QStringLiteral("Work"))).center());
        QCOMPARE(Labels(tree), QStringList({"friends: bob,Dan", "Work: Al"}));
        QCOMPARE(dlg.EmailLabel()->text(), QString());

        // Onto nothing: no change.
        Drop(tree, QStringLiteral("bob@x.org"), QStringLiteral("friends"),
             QPoint(5, tree->viewport()->height() - 2));
        QCOMPARE(Labels(tree), QStringList({"friends: bob,Dan", "Work: Al"}));
        // Only the third and fourth packets matter here. A moved name appears in both, deleted
        // from the old group and added to the new one with its nickname. Bob, dropped on nothing,
        // is in neither.
        QCOMPARE(Sent(editor).mid(2, 2),
                 QStringList({"DELETENAMES SERVER al@x.org friends dan@x.org Work",
                              "ADDNAMES SERVER al@x.org Al Work dan@x.org Dan friends"}));
    }

    void dragScrollsNearTheEdges()
    {
        CContactEditor editor(Snapshots(40));
        RecordingEditorHost host;
        CContactListDlg dlg(editor, host);
        dlg.show();
        CContactEditTree* tree = dlg.Tree();
        QScrollBar* bar = tree->verticalScrollBar();
        // The 40 extra groups are there for this. Without a range of more than two steps the wait
        // below for a value of 2 could not succeed.
        QVERIFY(bar->maximum() > 2);
        QCOMPARE(bar->value(), 0);

        std::unique_ptr<QMimeData> data(
            CContactEditTree::MakeDragData(QStringLiteral("dan@x.org"), QStringLiteral("Work")));
        // Four pixels above the lower edge is inside the zone that scrolls. No real drag is
        // running, so nothing but the events sent here starts or ends the scrolling.
        const QPoint nearBottom(10, tree->viewport()->height() - 4);
        QDragEnterEvent enter(nearBottom, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(nearBottom, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(tree->IsAutoScrolling());
        // The waiting macro runs the event loop, which the timer needs to fire. Asking for 2 and
        // not 1 shows that the timer repeats while the pointer rests.
        QTRY_VERIFY(bar->value() >= 2);

        // Away from the edges it stops moving; leaving the tree ends the timer.
        const QPoint middle(10, tree->viewport()->height() / 2);
        QDragMoveEvent still(middle, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &still);
        const int stopped = bar->value();
        // Ticks are called by hand from here on. The event loop does not run in between, so the
        // timer cannot slip in a step of its own, and the checks can ask for exact values: no step
        // in the middle, one step up near the top. The value was at least 2, which leaves room for
        // that step.
        tree->AutoScrollTick();
        QCOMPARE(bar->value(), stopped);
        QDragMoveEvent nearTop(QPoint(10, 3), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &nearTop);
        tree->AutoScrollTick();
        QCOMPARE(bar->value(), stopped - 1);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(tree->viewport(), &leave);
        QVERIFY(!tree->IsAutoScrolling());
    }

    void selectGroupInBothModes()
    {
        CContactEditor editor(Snapshots());
        RecordingEditorHost host;

        // Bound: the preselection found by its leading letters, ignoring case.
        CSelectGroupDlg bound(editor, QStringLiteral("wO"), host);
        // In this mode the dialog lists the groups of the editor, in the same order as the tree.
        QCOMPARE(Lines(bound.List()), QStringList({"friends", "Work"}));
        QCOMPARE(bound.List()->currentItem()->text(), QStringLiteral("Work"));
        WhenModal<CAddGroupDlg>([](CAddGroupDlg* d) {
            d->NameEdit()->setText(QStringLiteral("Band"));
            d->accept();
        });
        bound.OnAddGroup();
        QCOMPARE(bound.List()->currentItem()->text(), QStringLiteral("Band"));
        // The new group goes straight into the editor's working copy and its record of changes,
        // not just into the list on the screen. The plain mode below has no editor to write to.
        QVERIFY(editor.FindGroup(QStringLiteral("Band")));
        QCOMPARE(editor.Changes().AddedGroups(), QStringList{"Band"});

        // Plain: a name already listed is refused, a new one only becomes a line.
        CSelectGroupDlg plain(QStringList({"Zed", "alpha"}), host);
        QCOMPARE(Lines(plain.List()), QStringList({"alpha", "Zed"}));
        // With no preselection given, the first line in sorted order becomes the current one.
        // Choose returns it later when Next is pressed without touching the list.
        QCOMPARE(plain.List()->currentItem()->text(), QStringLiteral("alpha"));
        WhenModal<CAddGroupDlg>([](CAddGroupDlg* d) {
            d->NameEdit()->setText(QStringLiteral("Zed"));
            d->accept();
        });
        plain.OnAddGroup();
        QCOMPARE(host.m_listMessages, QStringList{"Group already exists."});
        QCOMPARE(plain.List()->count(), 2);
        WhenModal<CSelectGroupDlg>(
            [](CSelectGroupDlg* d) { d->findChildren<QPushButton*>().at(1)->click(); });
        QCOMPARE(plain.Choose(), std::optional<QString>(QStringLiteral("alpha")));

        // Nothing to choose from: no group.
        CSelectGroupDlg empty(QStringList(), host);
        WhenModal<CSelectGroupDlg>(
            [](CSelectGroupDlg* d) { d->findChildren<QPushButton*>().at(1)->click(); });
        QCOMPARE(empty.Choose(), std::nullopt);
    }

    void notifyFriendsSendsTheSelected()
    {
        CNotifyFriendsDlg dlg({"c@x.org", "a@x.org", "b@x.org"});
        QCOMPARE(Lines(dlg.List()), QStringList({"a@x.org", "b@x.org", "c@x.org"}));
        // Everyone is selected from the start, so leaving the window alone means notifying all.
        // The result comes in the order of the lines and not in that of the constructor's list.
        QCOMPARE(dlg.Selected(), QStringList({"a@x.org", "b@x.org", "c@x.org"}));
        dlg.List()->item(0)->setSelected(false);
        QCOMPARE(dlg.Selected(), QStringList({"b@x.org", "c@x.org"}));
    }

    void checkListByContact()
    {
        CContactCheckList list;
        list.SetContacts({{"bob@x.org", "Bob"}, {"al@x.org", "Al"}, {"bob@x.org", "Bobby"}});
        // The list is never shown, so it gets its size by hand. A height of 300 leaves free space
        // under three lines, and the menu for "empty" is asked for there.
        list.resize(200, 300);
        QCOMPARE(list.EmailAt(2), QStringLiteral("bob@x.org"));
        QCOMPARE(list.EmailAt(7), QString());
        list.SetChecked(QStringLiteral("bob@x.org"), true);
        QStringList emails, nicknames;
        list.GetChecked(emails, nicknames);
        // Checking goes by address, so one call checks both lines of bob. The two lists run in
        // parallel: entry 1 is the address and the nickname of the same line, and duplicates are
        // not merged.
        QCOMPARE(emails, QStringList({"bob@x.org", "bob@x.org"}));
        QCOMPARE(nicknames, QStringList({"Bob", "Bobby"}));
        QCOMPARE(CContactCheckList::KeyOf(QStringLiteral("Al"), QStringLiteral("al@x.org")),
                 QStringLiteral("Al (al@x.org)"));

        // Away from the lines the menu holds one disabled "empty".
        auto menu = list.MakeMenu(QPoint(10, list.viewport()->height() - 3));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("empty"));
        QVERIFY(!menu->actions().first()->isEnabled());
        // Over a line: its information, and the line becomes the selected one.
        QSignalSpy info(&list, &CContactCheckList::viewInfoRequested);
        menu = list.MakeMenu(list.visualItemRect(list.item(1)).center());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("View Info for Al (al@x.org)"));
        QCOMPARE(list.currentRow(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.first(), QVariantList({"al@x.org", "Al"}));
    }

    void groupExchangeWindows()
    {
        RecordingGroupHandler handler;
        const QList<ContactInfo> online = {{"zed@x.org", "zed", {}, true, false},
                                           {"amy@x.org", "Amy", {}, true, false}};
        CSendGroupDlg send(online, handler);
        // These lines end in a blank, which KeyOf does not produce. The expected strings have to
        // keep it.
        QCOMPARE(Lines(send.List()), QStringList({"Amy (amy@x.org) ", "zed (zed@x.org) "}));
        send.show();
        handler.m_bClose = false;
        send.OnOk();
        QVERIFY(send.isVisible()); // the handler asked to try again
        handler.m_bClose = true;
        send.List()->SelectAll(true);
        send.OnOk();
        QVERIFY(!send.isVisible());
        // The first entry is empty because nobody is selected when the send window opens. Its
        // choice reached the handler all the same, and refusing it was the handler's decision.
        QCOMPARE(handler.m_listRecipients, QStringList({"", "amy@x.org,zed@x.org"}));

        // All members selected at first; one left out and the group renamed.
        CSendGroupEditDlg edit(QStringLiteral("Pals"), {{"b@x.org", "Ben"}, {"a@x.org", "Ann"}},
                               handler);
        QCOMPARE(edit.windowTitle(), QStringLiteral("Quorvantis Send Group"));
        QCOMPARE(Lines(edit.Members()), QStringList({"Ann (a@x.org) ", "Ben (b@x.org) "}));
        edit.Members()->item(1)->setSelected(false);
        edit.NameEdit()->setText(QStringLiteral("Mates"));
        edit.OnOk();
        QCOMPARE(handler.m_listOk, QStringList{"Mates:a@x.org=Ann"});
        QCOMPARE(handler.m_nCancels, 0);

        GroupExchange::ReceivedGroup group{
            QStringLiteral("pal@x.org"), QStringLiteral("Friends"), {{"c@x.org", "Cy"}}};
        CReceiveGroupDlg receive(group, handler);
        QCOMPARE(receive.windowTitle(), QStringLiteral("Quorvantis Receive Group"));
        QCOMPARE(receive.NameEdit()->text(), QStringLiteral("Friends"));
        receive.show();
        // Escape closes the dialog the way Qt does for any dialog, and the handler must hear of it
        // once, just as for the Cancel button. Otherwise the sender of the group would wait for an
        // answer.
        QTest::keyClick(&receive, Qt::Key_Escape);
        QCOMPARE(handler.m_nCancels, 1);
        QVERIFY(!receive.isVisible());
    }
};

// Real widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestContactEditorWindows)
#include "tst_ContactEditorWindows.moc"
