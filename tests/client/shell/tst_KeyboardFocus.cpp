// Every window from the keyboard alone: Tab walks every enabled control once, in reading
// order, and comes back to where it started; Shift+Tab walks the same way back; each dialog
// has the default button a user expects; Tab in a message field moves on instead of typing.
// And every window to assistive tools: nothing focusable in its accessibility tree is
// without a name.

#include "EveryWindow.h"
#include "contacts/widgets/ContactListAccessible.h"
#include "ui/OwnerDrawButtonAccessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

QString Plain(QString text)
{
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// How a user would name a control: its caption, its accessible name, or its label.
QString Describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("<nothing>");
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
        return Plain(button->text());
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (label->buddy() == w)
            return Plain(label->text());
    return QString::fromLatin1(w->metaObject()->className());
}

// The control that stands for w in the chain (a combo box for its line edit, and the like).
QWidget* Stop(QWidget* w)
{
    while (w && w->parentWidget() && !w->isWindow() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Every control of the window a Tab should reach.
QSet<QWidget*> TabStops(QWidget* window)
{
    QSet<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.insert(Stop(w));
    }
    return stops;
}

// The controls the keyboard focus visits, from the current one, until it comes back.
QList<QWidget*> Walk(Qt::KeyboardModifiers modifiers, int limit)
{
    QList<QWidget*> visited;
    QWidget* first = Stop(QApplication::focusWidget());
    QWidget* at = first;
    for (int i = 0; i < limit && at; ++i) {
        visited << at;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        at = Stop(QApplication::focusWidget());
        if (at == first)
            return visited;
    }
    visited << at; // never came back
    return visited;
}

QStringList Names(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (QWidget* w : widgets)
        names << Describe(w);
    return names;
}

// Every focusable object of an accessibility tree that has no name, as "Role (class)".
void Unnamed(QAccessibleInterface* iface, QStringList& found, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 30)
        return;
    const QAccessible::State state = iface->state();
    if (state.focusable && !state.invisible && iface->text(QAccessible::Name).trimmed().isEmpty()) {
        QObject* object = iface->object();
        found << QStringLiteral("%1 (%2)").arg(
            QString::fromLatin1(QAccessible::staticMetaObject.enumerator(
                QAccessible::staticMetaObject.indexOfEnumerator("Role"))
                .valueToKey(iface->role())),
            object ? QString::fromLatin1(object->metaObject()->className()) : QString());
    }
    for (int i = 0; i < iface->childCount(); ++i)
        Unnamed(iface->child(i), found, depth + 1);
}

} // namespace

class TestKeyboardFocus : public QObject
{
    Q_OBJECT

private slots:
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void composerAsksBeforeEscapeDropsText();
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
};

void TestKeyboardFocus::tabReachesEveryControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");  // from where the focus is when the window opens
    QTest::addColumn<QString>("defaultButton"); // empty: none (not a dialog, or on purpose)

    QTest::newRow("main window")
        << "main window"
        << QStringList{"Contacts", "Show Offline", "Conference", "Find", "Add", "Advertisement",
                       "Status", "Away"}
        << "";
    QTest::newRow("login") << "login"
                           << QStringList{"Email", "Password", "Save Password", "Auto logon",
                                          "OK", "New User...", "Cancel"}
                           << "OK";
    QTest::newRow("new user")
        << "new user"
        << QStringList{"Email",      "Nickname",  "Password", "Age",   "City",
                       "Company",    "County",    "First Name", "Gender", "Last Name",
                       "State",      "Home Page", "Submit",   "Cancel"}
        << "Submit";
    QTest::newRow("welcome") << "welcome"
                             << QStringList{"Use Proxy", "HTTP Proxy Server", "HTTP Proxy Port",
                                            "OK", "Cancel"}
                             << "OK";
    QTest::newRow("change password")
        << "change password" << QStringList{"Old Password", "New Password", "OK", "Cancel"}
        << "OK";
    QTest::newRow("about") << "about" << QStringList{"OK"} << "OK";
    QTest::newRow("away confirmation") << "away confirmation" << QStringList{"Yes", "No"} << "Yes";
    // The alert comes up without the keyboard: a key meant for another window must not
    // answer it, so it has no default button.
    QTest::newRow("alert") << "alert" << QStringList{"OK", "Cancel"} << "";
    QTest::newRow("composer") << "composer"
                              << QStringList{"Message", "Quoted text", "Contacts",
                                             "Send If Offline", "Cancel", "OK"}
                              << "OK";
    QTest::newRow("message window")
        << "message window"
        << QStringList{"Message", "Conf", "Block", "Forw", "Reply", "Close"} << "Close";
    QTest::newRow("log") << "log"
                         << QStringList{"Messages", "Save...", "Search text", "Search", "Done",
                                        "Remove"}
                         << "Search";
    QTest::newRow("user information") << "user information" << QStringList{"GO!", "OK"} << "OK";
    QTest::newRow("conference window")
        << "conference window"
        << QStringList{"Message", "ZIRV",      "Transcript", "People", "Bold",
                       "Italic",  "Underline", "Font",       "Size",   "Join / Create"}
        << "";
    QTest::newRow("conference center")
        << "conference center" << QStringList{"Public Conferences", "Users", "Create", "Join", "Close"}
        << "Join";
    QTest::newRow("create conference")
        << "create conference"
        << QStringList{"Conference Name", "Public", "OK", "Cancel"} << "OK";
    QTest::newRow("conference invitation")
        << "conference invitation"
        << QStringList{"Yes", "No", "Always accept conference invitations"} << "Yes";
    QTest::newRow("preferences")
        << "preferences"
        << QStringList{"Pages", "Choose...", "Main window always on top", "Idle Timeout (min)",
                       "Save Password", "Auto logon", "Messages waiting",
                       "Conference invitations", "File offers", "Contacts coming online",
                       "Sounds", "Test Sound. . .", "Disable", "Browse. . .", "Defaults", "OK",
                       "Cancel"}
        << "OK";
    QTest::newRow("pick names") << "pick names" << QStringList{"Names", "OK", "Cancel"} << "OK";
    QTest::newRow("find") << "find"
                          << QStringList{"Email", "Nickname", "First Name", "Last Name", "Lookup",
                                         "Done", "Results"}
                          << "Lookup";
    QTest::newRow("online users") << "online users"
                                  << QStringList{"Online users", "Refresh", "Close"} << "Close";
}

void TestKeyboardFocus::tabReachesEveryControl()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    QFETCH(QString, defaultButton);
    Desktop d;
    QVERIFY(d.SignOn());
    QWidget* w = d.Open(window);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == w);

    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        QStringList defaults;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isDefault())
                defaults << Describe(b);
        QCOMPARE(defaults, defaultButton.isEmpty() ? QStringList() : QStringList{defaultButton});
    }

    const QList<QWidget*> forward = Walk(Qt::NoModifier, 2 * order.size() + 10);
    QCOMPARE(Names(forward), order);
    // Nothing enabled is left out of the walk.
    const QSet<QWidget*> stops = TabStops(w);
    QStringList missed;
    for (QWidget* stop : stops)
        if (!forward.contains(stop))
            missed << Describe(stop);
    QCOMPARE(missed, QStringList());

    QList<QWidget*> back = Walk(Qt::ShiftModifier, 2 * order.size() + 10);
    QList<QWidget*> expected{forward.first()};
    for (qsizetype i = forward.size() - 1; i > 0; --i)
        expected << forward[i];
    QCOMPARE(Names(back), Names(expected));

    // In the main window Tab lands on a contact, not only on a group header.
    if (d.main) {
        QCOMPARE(QApplication::focusWidget(), d.main->Pane());
        const ContactEntry* current = d.main->Pane()->CurrentEntry();
        QVERIFY(current);
        QCOMPARE(current->m_strEmail, Desktop::kBob);
    }
}

void TestKeyboardFocus::composerAsksBeforeEscapeDropsText()
{
    Desktop d;
    QVERIFY(d.SignOn());
    QPointer<CSendMessageDlg> composer = d.windows.OpenComposer();
    QTest::keyClicks(composer->MessageEdit(), QStringLiteral("half a thought"));
    // Tab moves on rather than typing a tab.
    composer->MessageEdit()->setFocus();
    QTest::keyClick(composer->MessageEdit(), Qt::Key_Tab);
    QCOMPARE(composer->MessageEdit()->toPlainText(), QStringLiteral("half a thought"));

    QStringList asked;
    const auto escapeAnswering = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, [&, answer] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked << box->text();
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            box->button(answer)->click();
        });
        QTest::keyClick(composer->MessageEdit(), Qt::Key_Escape);
    };
    escapeAnswering(QMessageBox::No);
    QVERIFY(!composer.isNull() && composer->isVisible());
    QCOMPARE(composer->MessageEdit()->toPlainText(), QStringLiteral("half a thought"));
    escapeAnswering(QMessageBox::Yes);
    QTRY_VERIFY(composer.isNull());
    QCOMPARE(asked, QStringList(2, QStringLiteral("Discard the message you are writing?")));
}

void TestKeyboardFocus::everyFocusableControlHasAName_data()
{
    tabReachesEveryControl_data(); // the same windows
}

void TestKeyboardFocus::everyFocusableControlHasAName()
{
    QFETCH(QString, window);
    COwnerDrawButtonAccessible::Install();
    CContactListAccessible::Install();
    Desktop d;
    QVERIFY(d.SignOn());
    QWidget* w = d.Open(window);
    QVERIFY(w);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w);
    QVERIFY(tree);
    QVERIFY(!tree->text(QAccessible::Name).isEmpty()); // the window's title
    QStringList unnamed;
    Unnamed(tree, unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    if (d.main) {
        // The contact list's own items are part of the walk: the group and its contact.
        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(d.main->Pane());
        QVERIFY(pane->childCount() > 0);
        QAccessibleInterface* group = pane->child(0);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Friends"));
        QCOMPARE(group->child(0)->text(QAccessible::Name), QStringLiteral("Bob"));
    }
}

QTEST_MAIN(TestKeyboardFocus)
#include "tst_KeyboardFocus.moc"
