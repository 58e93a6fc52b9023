// The contact list pane on the offscreen screen: the menu each row gets, removals through the
// menus, clicks, drops, collapsing, Show Offline, tooltips, scrolling, and that a change of one
// row repaints that row without laying the list out again.

#include "ContactFixtures.h"

#include "contacts/widgets/ContactListCtrl.h"
#include "ui/IconMenu.h"
#include "ui/IconTextButton.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace ContactListLayout;

namespace {

// Builds a small contact world with a real pane on top, then drives the pane through synthetic
// mouse, key and drag events. Helpers turn an entry or a group into a point inside the pane.
// Results are read back from what the fixtures recorded (commands sent, hook calls, questions and
// messages) and from the pane's current layout. Test functions build their own Pane, so these
// records do not carry over. Within one test the steps build on each other, so their order
// matters.
struct Pane : ContactWorld
{
    Pane()
    {
        Group("Friends");
        Group("Work");
        Contact("Friends", "ann@example.com", "Ann", true);
        Contact("Friends", "bob@example.com", "Bob");
        Contact("Friends", "cat@example.com", "Cat", true);
        // Bob is in both groups, offline, under two nicknames. His one Offline Users row therefore
        // stands for two entries, which the removal test relies on.
        Contact("Work", "bob@example.com", "Bobby");
        Contact("Work", "me@example.com", "Me", true);
        m_list.BlockContact("cat@example.com", false);
        m_pCommands = std::make_unique<CContactCommands>(m_list, m_session, m_ui, m_browser);
        m_pPane = std::make_unique<CContactListCtrl>(&m_list, m_pCommands.get());
        m_pPane->resize(240, 420);
        m_pPane->show();
        // Cleared last, so the tests compare only commands caused by their own actions and none
        // from this setup.
        m_session.m_listSent.clear();
    }
    const ContactEntry* Offline(const QString& email) const { return OfflineEntry(email); }
    // A point 10 pixels into the name area, at half the row's height. The entry must have a row on
    // screen: RowRect is empty for one that is hidden, and the point would then hit something
    // else.
    QPoint NameOf(const ContactEntry* e) const
    {
        const QRect r = m_pPane->RowRect(e);
        return QPoint(r.x() + kNameLeft + 10, r.center().y());
    }
    // Five pixels from the row's left edge, where a click is about held messages and not about
    // composing.
    QPoint IndicatorOf(const ContactEntry* e) const
    {
        const QRect r = m_pPane->RowRect(e);
        return QPoint(r.x() + 5, r.center().y());
    }
    // Forty pixels in, clear of the expand button that ExpandButton aims at 5 pixels from the same
    // edge.
    QPoint HeaderName(const ContactGroup* g) const
    {
        const QRect r = m_pPane->GroupHeaderRect(g);
        return QPoint(r.x() + 40, r.center().y());
    }
    QPoint ExpandButton(const ContactGroup* g) const
    {
        const QRect r = m_pPane->GroupHeaderRect(g);
        return QPoint(r.x() + 5, r.center().y());
    }
    // Right-clicks at pos; while the menu that opens is up, reports it to inspect and picks
    // the item (none: Escape).
    void RightClick(const QPoint& pos, std::function<QAction*(QMenu*)> inspect)
    {
        OpenMenu([&] { QTest::mouseClick(m_pPane.get(), Qt::RightButton, {}, pos); }, inspect);
    }
    // Runs act, which must open a menu and keep the event loop running until that menu closes. The
    // zero timer can only fire inside that loop, so inspect sees the menu while it is up. The key
    // press afterwards closes it and lets act return.
    void OpenMenu(const std::function<void()>& act, std::function<QAction*(QMenu*)> inspect)
    {
        bool seen = false;
        QTimer open; // scoped: a click that opens no menu leaves nothing behind
        open.setSingleShot(true);
        // The lambda refers to locals of this function. That holds because the connection ends
        // with the timer, which is itself a local.
        QObject::connect(&open, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failure here leaves only the lambda. seen then stays false, so the check after act
            // fails as well.
            QVERIFY(menu);
            seen = true;
            QAction* pick = inspect(menu);
            if (pick) {
                // Return triggers the active item, so the pick is made active first and then
                // chosen as a keyboard user would.
                menu->setActiveAction(pick);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        open.start(0);
        act();
        // Catches an act that opened no menu: without a nested event loop the timer has not fired
        // by now.
        QVERIFY(seen);
    }
    // The events only point at data, so the caller keeps ownership and must keep it alive until
    // this returns.
    void Drop(const QPoint& pos, QMimeData* data)
    {
        // As a drag arrives: enter, move, drop.
        QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, {});
        // The enter has to come first: Qt passes the following move and drop to the widget that
        // accepted it.
        QApplication::sendEvent(m_pPane.get(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(m_pPane.get(), &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(m_pPane.get(), &drop);
    }
    std::unique_ptr<CContactCommands> m_pCommands;
    std::unique_ptr<CContactListCtrl> m_pPane;
};

// One digit for each item in menu order, 1 for enabled, with separators skipped: an enabled item,
// a separator and a disabled item give "10".
QString EnabledItems(QMenu* menu)
{
    QString out;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            out += a->isEnabled() ? u'1' : u'0';
    }
    return out;
}

// Matches the whole text and gives the first hit. With no match the null result makes OpenMenu
// press Escape, so the test fails later on the missing effect and does not hang on an open menu.
QAction* ItemNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// QVERIFY and QCOMPARE return from the function they stand in. Inside a helper or a lambda they
// end only that, and the test function goes on.
class TestContactListCtrl : public QObject
{
    Q_OBJECT

private slots:
    // The enabled column has the form EnabledItems produces, nine items for each of these menus.
    // For example "101111110" means that the second and the last item are disabled.
    void rowMenus_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("group"); // empty: the Offline Users row
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("first");
        QTest::newRow("online") << "ann@example.com"
                                << "Friends" << int(RowMenu::Online) << "111111111"
                                << "Send Message";
        QTest::newRow("offline") << "bob@example.com"
                                 << "Work" << int(RowMenu::Offline) << "101111110"
                                 << "Send Offline Message";
        // Same expectations as Bob's row in Work: an offline contact gets the same menu wherever
        // the row is listed.
        QTest::newRow("offline users") << "bob@example.com"
                                       << "" << int(RowMenu::Offline) << "101111110"
                                       << "Send Offline Message";
        QTest::newRow("own") << "me@example.com"
                             << "Work" << int(RowMenu::Own) << "101011011"
                             << "Send Message";
        // Only the seventh and eighth items stay enabled. The first still reads Send Message, as
        // Cat is online although blocked.
        QTest::newRow("blocked") << "cat@example.com"
                                 << "Friends" << int(RowMenu::Blocked) << "000000110"
                                 << "Send Message";
    }
    void rowMenus()
    {
        QFETCH(QString, email);
        QFETCH(QString, group);
        QFETCH(int, menu);
        QFETCH(QString, enabled);
        QFETCH(QString, first);
        Pane p;
        // Offline rows of normal groups are seen only with Show Offline.
        if (group == "Work" && email == "bob@example.com")
            p.m_list.ToggleShowOffline();
        const ContactEntry* e = group.isEmpty() ? p.Offline(email) : p.Entry(email, group);
        QVERIFY(e);
        p.RightClick(p.NameOf(e), [&](QMenu* open) -> QAction* {
            // The checks sit in a lambda of their own because QCOMPARE returns without a value,
            // which the outer lambda with its QAction* result does not allow. It also means that a
            // failed check still reaches the return below, so the menu gets closed.
            [&] {
                QCOMPARE(open, p.m_pPane->RowMenuWidget(RowMenu(menu)));
                QCOMPARE(EnabledItems(open), enabled);
                QCOMPARE(open->actions().first()->text(), first);
            }();
            return nullptr;
        });
        // Opening a menu and leaving it with Escape must send nothing.
        QVERIFY(p.m_session.m_listSent.isEmpty());
    }

    void removeUserThroughMenus()
    {
        Pane p;
        // A normal group's row: at once, only that entry.
        p.Contact("Work", "ann@example.com", "Annie");
        // Ann is now in two groups, so removing her Friends row can show that the Work entry
        // survives.
        p.RightClick(p.NameOf(p.Entry("ann@example.com", "Friends")),
                     [](QMenu* m) { return ItemNamed(m, "Remove User"); });
        QCOMPARE(p.m_session.m_listSent, QStringList{"DELETENAMES SERVER ann@example.com Friends"});
        QVERIFY(p.m_ui.m_listAsked.isEmpty());
        QVERIFY(!p.Entry("ann@example.com", "Friends"));
        QVERIFY(p.Entry("ann@example.com", "Work"));

        // The Offline Users row: asked once, one DELETENAMES per group.
        p.m_session.m_listSent.clear();
        p.RightClick(p.NameOf(p.Offline("bob@example.com")),
                     [](QMenu* m) { return ItemNamed(m, "Remove User"); });
        // One question covers both of Bob's entries, though two commands follow.
        QCOMPARE(p.m_ui.m_listAsked.size(), 1);
        // The lists are compared in order: Friends comes before Work, as the groups were created.
        QCOMPARE(p.m_session.m_listSent, QStringList({"DELETENAMES SERVER bob@example.com Friends",
                                                      "DELETENAMES SERVER bob@example.com Work"}));
        QVERIFY(p.m_list.EntriesOf("bob@example.com").isEmpty());
        // The rows went at once: the next layout has no trace of them.
        for (const GroupPlacement& g : p.m_pPane->CurrentLayout().m_listGroups) {
            for (const RowPlacement& r : g.m_listRows)
                QVERIFY(r.m_pEntry->m_strEmail != "bob@example.com");
        }
    }

    void groupMenu()
    {
        Pane p;
        p.RightClick(p.HeaderName(p.m_list.FindGroup("Friends")), [&](QMenu* m) {
            [&] {
                QCOMPARE(m, p.m_pPane->GroupMenuWidget());
                QCOMPARE(EnabledItems(m), "1111");
            }();
            return ItemNamed(m, "Remove Group");
        });
        // The members go first, in one command of address and group pairs, and the group itself
        // follows in a second command. With three contacts that makes three pairs.
        QCOMPARE(p.m_session.m_listSent,
                 QStringList({"DELETENAMES SERVER ann@example.com Friends bob@example.com Friends "
                              "cat@example.com Friends",
                              "DELETEGROUPS SERVER Friends"}));
        QVERIFY(!p.m_list.FindGroup("Friends"));

        // The Offline Users header has no menu.
        QTest::mouseClick(p.m_pPane.get(), Qt::RightButton, {},
                          p.HeaderName(p.m_list.OfflineGroup()));
        // A plain click is used here because OpenMenu would fail when no menu appears.
        QVERIFY(!QApplication::activePopupWidget());
    }

    void clicks()
    {
        Pane p;
        // Blocked: nothing.
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {},
                          p.NameOf(p.Entry("cat@example.com", "Friends")));
        QVERIFY(p.m_hooks.m_listCalls.isEmpty());
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {},
                          p.NameOf(p.Entry("ann@example.com", "Friends")));
        QCOMPARE(p.m_hooks.m_listCalls, QStringList{"compose [] ann@example.com"});
        // A double click (as the window system delivers it) is one message, not two.
        p.m_hooks.m_listCalls.clear();
        const QPointF at = p.NameOf(p.Entry("ann@example.com", "Friends"));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // A release still names the left button as its cause, but the button no longer counts
            // as held, so the held set is empty for it.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, p.m_pPane->mapToGlobal(at), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(p.m_pPane.get(), &e);
        }
        QCOMPARE(p.m_hooks.m_listCalls, QStringList{"compose [] ann@example.com"});
        // Ctrl-click with that composer open adds to it.
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, Qt::ControlModifier,
                          p.NameOf(p.Entry("me@example.com", "Work")));
        // Depends on the composer call from the steps before. The record still holds that earlier
        // call, so only the last one is compared.
        QCOMPARE(p.m_hooks.m_listCalls.last(), "add me@example.com Me");

        // The indicator area opens held messages, only when there are some.
        p.m_hooks.m_listCalls.clear();
        const QPoint indicator = p.IndicatorOf(p.Entry("ann@example.com", "Friends"));
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {}, indicator);
        // With nothing held, a click here does not fall back to composing a message.
        QVERIFY(p.m_hooks.m_listCalls.isEmpty());
        // From here on Ann has held messages, so the same point now reacts.
        p.m_list.SetFlashing("ann@example.com", true);
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {}, indicator);
        QCOMPARE(p.m_hooks.m_listCalls, QStringList{"held ann@example.com"});
    }

    void doubleClickLeavesTheComposerInFront()
    {
        // The first click opens the composer; the window manager gives the second press of a
        // double click to the pane's window; the composer must get the keyboard back.
        Pane p;
        QWidget composer;
        // Stands in for the real composer window: shown and activated at the moment the pane asks
        // for one.
        p.m_ui.m_onNewComposer = [&composer] {
            composer.show();
            composer.activateWindow();
        };
        p.m_pPane->activateWindow();
        // Activation arrives through the event loop. Each change of the active window is waited
        // for before the next step, or the steps could overtake each other.
        QTRY_COMPARE(QApplication::activeWindow(), p.m_pPane->window());
        const QPoint at = p.NameOf(p.Entry("ann@example.com", "Friends"));
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(QApplication::activeWindow(), &composer);
        p.m_pPane->activateWindow(); // the second press, as the window manager sees it
        QTRY_COMPARE(QApplication::activeWindow(), p.m_pPane->window());
        QTest::mouseDClick(p.m_pPane.get(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(QApplication::activeWindow(), &composer);
        // The double click brought the composer back without asking for a second one.
        QCOMPARE(p.m_hooks.m_listCalls, QStringList{"compose [] ann@example.com"});
    }

    void drops()
    {
        Pane p;
        // Both factories return a new object that the caller must own. Here owned takes it and
        // frees the previous one at each reset, after its Drop has returned.
        const auto text = [](const QString& t) {
            auto* d = new QMimeData;
            d->setText(t);
            return d;
        };
        const auto files = [](const QStringList& paths) {
            auto* d = new QMimeData;
            QList<QUrl> urls;
            for (const QString& path : paths)
                urls << QUrl::fromLocalFile(path);
            d->setUrls(urls);
            return d;
        };
        std::unique_ptr<QMimeData> owned(text("see this"));
        p.Drop(p.NameOf(p.Entry("ann@example.com", "Friends")), owned.get());
        // The dropped text becomes the start of the message with two line ends added: "see this"
        // arrives as "see this\r\n\r\n".
        QCOMPARE(p.m_hooks.m_listCalls, QStringList{"compose [see this\r\n\r\n] ann@example.com"});
        owned.reset(text("no"));
        p.Drop(p.NameOf(p.Entry("cat@example.com", "Friends")), owned.get());
        // Still one call, so the blocked row took no text.
        QCOMPARE(p.m_hooks.m_listCalls.size(), 1);

        owned.reset(files({"/tmp/a.txt", "/tmp/b"}));
        p.Drop(p.NameOf(p.Entry("ann@example.com", "Friends")), owned.get());
        // Several files make one send call, with local paths in the order of the dropped URLs.
        QCOMPARE(p.m_hooks.m_listCalls.last(), "send ann@example.com /tmp/a.txt,/tmp/b");
        // Offline (also in Offline Users) and blocked rows take no files; the own row says why.
        for (const ContactEntry* e :
             {p.Offline("bob@example.com"), p.Entry("cat@example.com", "Friends")}) {
            owned.reset(files({"/tmp/a.txt"}));
            p.Drop(p.NameOf(e), owned.get());
        }
        // Bob's row in Work exists only while offline contacts are shown in their groups, so the
        // switch is on just for this drop.
        p.m_list.ToggleShowOffline();
        owned.reset(files({"/tmp/a.txt"}));
        p.Drop(p.NameOf(p.Entry("bob@example.com", "Work")), owned.get());
        p.m_list.ToggleShowOffline();
        // The two calls are the earlier text and file drops. The three refused drops added none,
        // and the next check shows that they were refused without a message.
        QCOMPARE(p.m_hooks.m_listCalls.size(), 2);
        QVERIFY(p.m_ui.m_listMessages.isEmpty());
        owned.reset(files({"/tmp/a.txt"}));
        p.Drop(p.NameOf(p.Entry("me@example.com", "Work")), owned.get());
        QCOMPARE(p.m_ui.m_listMessages, QStringList{"You can't send files to yourself."});
        QCOMPARE(p.m_hooks.m_listCalls.size(), 2);
    }

    void collapseAndShowOffline()
    {
        Pane p;
        const ContactGroup* friends = p.m_list.FindGroup("Friends");
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {}, p.ExpandButton(friends));
        QVERIFY(!friends->m_bExpanded);
        // The trailing 0 reports the group as collapsed to the server.
        QCOMPARE(p.m_session.m_listSent, QStringList{"SETGROUPVISIBILITY SERVER Friends 0"});
        // A collapsed group shrinks to its header, one row high, and its entries have empty
        // rectangles.
        QCOMPARE(p.m_pPane->GroupHeaderRect(friends).height(), p.m_pPane->RowHeight());
        QVERIFY(p.m_pPane->RowRect(p.Entry("ann@example.com", "Friends")).isEmpty());
        // A double click on the name expands it again.
        QTest::mouseDClick(p.m_pPane.get(), Qt::LeftButton, {}, p.HeaderName(friends));
        QVERIFY(friends->m_bExpanded);

        // Offline Users collapses locally only.
        p.m_session.m_listSent.clear();
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {},
                          p.ExpandButton(p.m_list.OfflineGroup()));
        QVERIFY(!p.m_list.OfflineGroup()->m_bExpanded);
        // The Offline Users group changes its expanded state without any command to the server.
        QVERIFY(p.m_session.m_listSent.isEmpty());

        auto* toggle = qobject_cast<CIconTextButton*>(p.m_pPane->SwitchButton());
        // The caption names what the next click will do, so it reads Show Offline while offline
        // contacts are kept out of their groups.
        QCOMPARE(toggle->text(), "Show Offline");
        // It works, so it does not look disabled.
        QVERIFY(toggle->isEnabled());
        QCOMPARE(toggle->CaptionColour(), toggle->palette().color(QPalette::WindowText));
        QVERIFY(toggle->CaptionColour() !=
                toggle->palette().color(QPalette::Disabled, QPalette::ButtonText));
        QVERIFY(p.m_pPane->CurrentLayout().m_bOfflineGroupShown);
        toggle->click();
        QCOMPARE(toggle->text(), "Hide Offline");
        // The separate group goes away when its contacts appear in their own groups, so nobody is
        // listed in both places.
        QVERIFY(!p.m_pPane->CurrentLayout().m_bOfflineGroupShown);
        // Offline rows now show in their groups, in the small font.
        QVERIFY(!p.m_pPane->RowRect(p.Entry("bob@example.com", "Work")).isEmpty());
        QCOMPARE(RowFont(*p.Entry("bob@example.com", "Work")), ListFont::Small);
        toggle->click();
        QCOMPARE(toggle->text(), "Show Offline");
        QVERIFY(p.m_pPane->RowRect(p.Entry("bob@example.com", "Work")).isEmpty());
    }

    void tooltips()
    {
        Pane p;
        QTest::mouseMove(p.m_pPane.get(), p.NameOf(p.Entry("ann@example.com", "Friends")));
        // The tooltip comes after a delay, hence the wait of up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(p.m_pPane->TipWindow()->isVisible(), 5000);
        QCOMPARE(p.m_pPane->TipWindow()->Text(), "ann@example.com");

        QTest::mouseMove(p.m_pPane.get(), p.HeaderName(p.m_list.FindGroup("Friends")));
        // Checked without waiting: moving to another item hides the old tooltip at once, and the
        // new one has its own delay.
        QVERIFY(!p.m_pPane->TipWindow()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(p.m_pPane->TipWindow()->isVisible(), 5000);
        // Ann and Cat are the two online, as being blocked does not make Cat count as offline. Bob
        // is the one offline.
        QCOMPARE(p.m_pPane->TipWindow()->Text(), "Online: 2 / Offline: 1");

        // Leaving the pane hides it, and so does hiding the pane's window.
        QEvent leave(QEvent::Leave);
        // Leave is sent by hand and handled before sendEvent returns, so the check can follow
        // directly.
        QApplication::sendEvent(p.m_pPane.get(), &leave);
        QVERIFY(!p.m_pPane->TipWindow()->isVisible());
        QTest::mouseMove(p.m_pPane.get(), p.NameOf(p.Entry("ann@example.com", "Friends")));
        QTRY_VERIFY_WITH_TIMEOUT(p.m_pPane->TipWindow()->isVisible(), 5000);
        p.m_pPane->hide();
        QVERIFY(!p.m_pPane->TipWindow()->isVisible());
    }

    void tooltipGoneAfterRowMenu_data()
    {
        QTest::addColumn<bool>("pointerStays");
        QTest::newRow("pointer left for the menu") << false;
        QTest::newRow("pointer back on the row") << true;
    }
    void tooltipGoneAfterRowMenu()
    {
        // The pane gets no leave while its menu holds the pointer: once the menu closes, the
        // tooltip comes back only where the pointer really is.
        QFETCH(bool, pointerStays);
        Pane p;
        const QPoint ann = p.NameOf(p.Entry("ann@example.com", "Friends"));
        QCursor::setPos(p.m_pPane->mapToGlobal(QPoint(-40, -40))); // a move onto the row follows
        QTest::mouseMove(p.m_pPane.get(), ann);
        QTRY_VERIFY_WITH_TIMEOUT(p.m_pPane->TipWindow()->isVisible(), 5000);
        p.RightClick(ann, [&](QMenu*) -> QAction* {
            const QPoint away = pointerStays ? ann : QPoint(-40, -40);
            QCursor::setPos(p.m_pPane->mapToGlobal(away));
            // The tooltip must already be gone while the menu is up, wherever the pointer is.
            [&] { QVERIFY(!p.m_pPane->TipWindow()->isVisible()); }();
            return nullptr;
        });
        if (pointerStays) {
            QTRY_VERIFY_WITH_TIMEOUT(p.m_pPane->TipWindow()->isVisible(), 5000);
            QCOMPARE(p.m_pPane->TipWindow()->Text(), "ann@example.com");
        } else {
            // Waits until the tooltip timer has stopped. Checking visibility right away would pass
            // even if a tooltip were still due.
            QTRY_VERIFY_WITH_TIMEOUT(!p.m_pPane->IsTooltipTimerActive(), 5000);
            QVERIFY(!p.m_pPane->TipWindow()->isVisible());
        }
    }

    void keyboard()
    {
        Pane p;
        p.m_pPane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.m_pPane.get()));
        p.m_pPane->setFocus();
        QCOMPARE(QApplication::focusWidget(), p.m_pPane.get());
        CContactListCtrl* pane = p.m_pPane.get();
        QTest::keyClick(pane, Qt::Key_Home); // the Friends header
        QTest::keyClick(pane, Qt::Key_Down); // Ann
        QTest::keyClick(pane, Qt::Key_Return);
        QCOMPARE(p.m_hooks.m_listCalls, QStringList{"compose [] ann@example.com"});
        // The menu key opens the menu of the current row, the same widget a right click on Ann
        // gives.
        p.OpenMenu([&] { QTest::keyClick(pane, Qt::Key_Menu); },
                   [&](QMenu* m) -> QAction* {
                       [&] { QCOMPARE(m, p.m_pPane->RowMenuWidget(RowMenu::Online)); }();
                       return nullptr;
                   });
        // Left has two meanings: from a row it goes to the group's header, and on the header of an
        // expanded group it collapses the group.
        QTest::keyClick(pane, Qt::Key_Left); // back to the header
        QTest::keyClick(pane, Qt::Key_Left); // collapses it
        QVERIFY(!p.m_list.FindGroup("Friends")->m_bExpanded);
        QCOMPARE(p.m_session.m_listSent, QStringList{"SETGROUPVISIBILITY SERVER Friends 0"});
        // The header is still the current item, so Space expands the group again.
        QTest::keyClick(pane, Qt::Key_Space);
        QVERIFY(p.m_list.FindGroup("Friends")->m_bExpanded);
    }

    void signOnPrompt()
    {
        Pane p;
        p.m_list.Reset();
        QCOMPARE(p.m_list.GetState(), 0);
        QVERIFY(p.m_pPane->CurrentLayout().m_bShowPrompt);
        QVERIFY(!p.m_pPane->SwitchButton()->isVisible());
        // The point is on no particular item: with the prompt showing, a click in the open pane
        // asks for sign-on.
        QTest::mouseClick(p.m_pPane.get(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(p.m_list.GetState(), 1);
        QCOMPARE(p.m_session.m_nSignOnAsked, 1);
        // The button may return only once pending events have run, so it is waited for.
        QTRY_VERIFY(p.m_pPane->SwitchButton()->isVisible());
    }

    void oneRowChangeRepaintsOneRow()
    {
        Pane p;
        QVERIFY(QTest::qWaitForWindowExposed(p.m_pPane.get()));
        // Brings the layout up to date first, so work left over from the setup is not counted
        // below.
        p.m_pPane->CurrentLayout();
        const int layouts = p.m_pPane->LayoutCount();
        p.m_list.TypingStarted("ann@example.com");
        p.m_list.SetAway("ann@example.com", "out");
        QCoreApplication::processEvents();
        // Typing and away change how a row looks but not which rows exist, so the count must stay
        // the same.
        QCOMPARE(p.m_pPane->LayoutCount(), layouts);
        // Rows coming and going: one layout for a burst of changes.
        p.m_list.SetContactOnline("bob@example.com", false);
        p.m_list.SetContactOffline("ann@example.com");
        QCoreApplication::processEvents();
        // Bob coming online and Ann going offline both move rows, yet the two changes share one
        // layout: the count goes up by one, not two.
        QCOMPARE(p.m_pPane->LayoutCount(), layouts + 1);
        QVERIFY(!p.m_pPane->RowRect(p.Entry("bob@example.com", "Work")).isEmpty());
        QVERIFY(!p.m_pPane->RowRect(p.Offline("ann@example.com")).isEmpty());
    }

    void scrolling()
    {
        Pane p;
        for (int i = 0; i < 80; ++i)
            p.Contact("Work", QString("u%1@example.com").arg(i), QString("User %1").arg(i), true);
        // Eighty more rows cannot fit into 420 pixels. The layout is refreshed here so that the
        // bar knows the new height.
        p.m_pPane->CurrentLayout();
        QScrollBar* bar = p.m_pPane->VerticalBar();
        QVERIFY(bar->isVisible());
        const int row = p.m_pPane->RowHeight();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(p.m_pPane->ScrollPosition(), row);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page is ten rows: one from the single step plus ten makes eleven.
        QCOMPARE(p.m_pPane->ScrollPosition(), 11 * row);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(p.m_pPane->ScrollPosition(), bar->maximum());
        // At the end the last group is cut at the band, fully in view.
        const GroupPlacement& last = p.m_pPane->CurrentLayout().m_listGroups.last();
        // QRect::bottom() is the last pixel inside, so one is added on both sides to compare
        // edges: a rectangle at 0 with height 420 has bottom 419 and edge 420.
        QCOMPARE(last.m_rect.bottom() + 1, p.m_pPane->contentsRect().bottom() + 1 - kBottomBand);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(p.m_pPane->ScrollPosition(), 0);
    }
};

// The test class is declared in this source file, so its moc output has to be included below, or
// the program would not link.
QTEST_MAIN(TestContactListCtrl)
#include "tst_ContactListCtrl.moc"
