// The contact list pane as assistive tools see it: groups and their visible rows as a tree,
// each line's text as its name and what the picture says as its description, the keyboard's
// item focused and selected, items that go answering as invalid, and the items' actions.

#include "ContactFixtures.h"

#include "contacts/ContactAccessText.h"
#include "contacts/widgets/ContactListAccessible.h"
#include "contacts/widgets/ContactListCtrl.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <memory>

namespace {

struct Pane : ContactWorld
{
    Pane()
    {
        CContactListAccessible::Install();
        Group("Friends");
        Group("Work");
        Contact("Friends", "ann@example.com", "Ann", true);
        Contact("Friends", "bob@example.com", "Bob");
        Contact("Friends", "cat@example.com", "Cat", true);
        Contact("Work", "dan@example.com", "", true);
        m_list.BlockContact("cat@example.com", false);
        m_pCommands = std::make_unique<CContactCommands>(m_list, m_session, m_ui, m_browser);
        m_pPane = std::make_unique<CContactListCtrl>(&m_list, m_pCommands.get());
        m_pPane->resize(240, 420);
        m_pPane->show();
    }
    QAccessibleInterface* Tree() const
    {
        return QAccessible::queryAccessibleInterface(m_pPane.get());
    }
    // The names of an interface's children, up to the first that is not a list item.
    static QStringList Names(QAccessibleInterface* iface)
    {
        QStringList names;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (child->role() != QAccessible::TreeItem)
                break;
            names << child->text(QAccessible::Name);
        }
        return names;
    }

    std::unique_ptr<CContactCommands> m_pCommands;
    std::unique_ptr<CContactListCtrl> m_pPane;
};

} // namespace

class TestContactListAccessible : public QObject
{
    Q_OBJECT

private slots:
    void treeOfGroupsAndRows();
    void rowDescriptions_data();
    void rowDescriptions();
    void keyboardItemIsFocusedAndSelected();
    void goneItemsAreInvalid();
    void actionsDoWhatTheKeyboardDoes();
};

void TestContactListAccessible::treeOfGroupsAndRows()
{
    Pane pane;
    QAccessibleInterface* tree = pane.Tree();
    QVERIFY(dynamic_cast<CContactListAccessible*>(tree));
    QCOMPARE(tree->role(), QAccessible::Tree);
    QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Contacts"));
    QCOMPARE(Pane::Names(tree), (QStringList{"Friends", "Work", CContactList::OfflineGroupName()}));

    QAccessibleInterface* friends = tree->child(0);
    QCOMPARE(friends->text(QAccessible::Description), QStringLiteral("Online: 2 / Offline: 1"));
    QVERIFY(friends->state().expandable && friends->state().expanded);
    // Bob is offline: listed under Offline Users, not among his group's visible rows.
    QCOMPARE(Pane::Names(friends), (QStringList{"Ann", "Cat"}));
    QCOMPARE(Pane::Names(tree->child(1)), QStringList{"dan@example.com"}); // no nickname
    QCOMPARE(Pane::Names(tree->child(2)), QStringList{"Bob"});
    QCOMPARE(tree->child(2)->text(QAccessible::Description), QString());

    // Parents and indexes agree with the children, down the tree and back up.
    QAccessibleInterface* cat = friends->child(1);
    QCOMPARE(cat->parent(), friends);
    QCOMPARE(friends->indexOfChild(cat), 1);
    QCOMPARE(friends->parent(), tree);
    QCOMPARE(tree->indexOfChild(friends), 0);
    QCOMPARE(cat->text(QAccessible::Description), QStringLiteral("Online, Blocked"));
    // The same item is handed out each time, so an assistive tool's id for it stays good.
    QCOMPARE(friends->child(1), cat);
    QCOMPARE(tree->childAt(cat->rect().center().x(), cat->rect().center().y()), friends);
    QCOMPARE(friends->childAt(cat->rect().center().x(), cat->rect().center().y()), cat);

    // The pane's real buttons follow the groups, named by their captions.
    QStringList controls;
    for (int i = 3; i < tree->childCount(); ++i)
        controls << tree->child(i)->text(QAccessible::Name);
    QVERIFY2(controls.contains(QStringLiteral("Show Offline")), qPrintable(controls.join(',')));
    QVERIFY(controls.contains(QStringLiteral("Find")));

    // Collapsed, a group has no rows to offer.
    pane.m_list.SetGroupExpanded(pane.m_list.FindGroup("Friends"), false);
    QVERIFY(friends->state().collapsed);
    QCOMPARE(friends->childCount(), 0);
    QVERIFY(!cat->isValid());
}

void TestContactListAccessible::rowDescriptions_data()
{
    QTest::addColumn<std::function<void(CContactList&)>>("change");
    QTest::addColumn<QString>("description");
    using Change = std::function<void(CContactList&)>;
    const QString ann = QStringLiteral("ann@example.com");
    QTest::newRow("online") << Change([](CContactList&) {}) << "Online";
    QTest::newRow("away") << Change([ann](CContactList& l) { l.SetAway(ann, QString()); })
                          << "Away";
    QTest::newRow("away with reason")
        << Change([ann](CContactList& l) { l.SetAway(ann, QStringLiteral("at lunch")); })
        << "Away: at lunch";
    QTest::newRow("typing") << Change([ann](CContactList& l) { l.TypingStarted(ann); })
                            << "Online, Typing";
    QTest::newRow("held messages") << Change([ann](CContactList& l) { l.SetFlashing(ann, true); })
                                   << "Online, Messages waiting";
    QTest::newRow("pending") << Change([ann](CContactList& l) { l.MessagePending(ann, "m1"); })
                             << "Online, Message not yet delivered";
    QTest::newRow("two unread") << Change([ann](CContactList& l) {
        l.MessageReceived(ann, "m1");
        l.MessageReceived(ann, "m2");
    }) << "Online, 2 messages not yet read";
    QTest::newRow("blocked and away") << Change([ann](CContactList& l) {
        l.BlockContact(ann, false);
        l.SetAway(ann, QString());
    }) << "Away, Blocked";
}

void TestContactListAccessible::rowDescriptions()
{
    QFETCH(std::function<void(CContactList&)>, change);
    QFETCH(QString, description);
    Pane pane;
    change(pane.m_list);
    const ContactEntry* ann = pane.Entry("ann@example.com", "Friends");
    QCOMPARE(ContactAccessText::RowDescription(*ann), description);
    QCOMPARE(pane.Tree()->child(0)->child(0)->text(QAccessible::Description), description);

    // Shown among the online rows with Show Offline on, an offline contact says so.
    pane.m_list.ToggleShowOffline();
    const ContactEntry* bob = pane.Entry("bob@example.com", "Friends");
    QCOMPARE(ContactAccessText::RowDescription(*bob), QStringLiteral("Offline"));
}

void TestContactListAccessible::keyboardItemIsFocusedAndSelected()
{
    Pane pane;
    pane.m_pPane->activateWindow();
    pane.m_pPane->setFocus();
    QTRY_VERIFY(pane.m_pPane->hasFocus());
    // Arriving, the keyboard lands on the first contact.
    QAccessibleInterface* friends = pane.Tree()->child(0);
    QAccessibleInterface* ann = friends->child(0);
    QVERIFY(ann->state().focused && ann->state().selected);
    QCOMPARE(pane.Tree()->focusChild(), ann);
    QTest::keyClick(pane.m_pPane.get(), Qt::Key_Down);
    QAccessibleInterface* cat = friends->child(1);
    QVERIFY(cat->state().focused && cat->state().selected);
    QVERIFY(!ann->state().focused && !ann->state().selected);
    QTest::keyClick(pane.m_pPane.get(), Qt::Key_Left); // to the group's header
    QVERIFY(friends->state().focused && friends->state().selected);
    // Without the keyboard focus the item stays selected but is not focused.
    pane.m_pPane->clearFocus();
    QVERIFY(!friends->state().focused && friends->state().selected);
    QCOMPARE(pane.Tree()->focusChild(), nullptr);
}

void TestContactListAccessible::goneItemsAreInvalid()
{
    Pane pane;
    QAccessibleInterface* tree = pane.Tree();
    QAccessibleInterface* ann = tree->child(0)->child(0);
    const QAccessible::Id id = QAccessible::uniqueId(ann);
    pane.m_list.RemoveContact("ann@example.com", "Friends");
    QVERIFY(!ann->isValid());
    QCOMPARE(ann->text(QAccessible::Name), QString());
    QVERIFY(ann->state().invalid);
    // The next look at the tree lets the gone item go.
    QCOMPARE(Pane::Names(tree->child(0)), QStringList{"Cat"});
    QCOMPARE(QAccessible::accessibleInterface(id), nullptr);

    // Signed off, the pane shows its prompt and no groups.
    pane.m_list.Reset();
    QCOMPARE(Pane::Names(tree), QStringList());
    QCOMPARE(tree->text(QAccessible::Description), ContactListLayout::SignOnPrompt());
}

void TestContactListAccessible::actionsDoWhatTheKeyboardDoes()
{
    Pane pane;
    QAccessibleInterface* friends = pane.Tree()->child(0);
    QAccessibleInterface* cat = friends->child(1);
    QAccessibleInterface* ann = friends->child(0);
    // Blocked contacts get no message; Ann does.
    cat->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ann->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pane.m_ui.m_listCalls, QStringList{"compose [] ann@example.com"});

    ann->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(pane.m_pPane->CurrentEntry(), pane.Entry("ann@example.com", "Friends"));

    friends->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!pane.m_list.FindGroup("Friends")->m_bExpanded);
    QVERIFY(friends->state().collapsed);
}

QTEST_MAIN(TestContactListAccessible)
#include "tst_ContactListAccessible.moc"
