// Conferences through the whole program against the real qvserverd: ann starts a private
// conference with bob from the row menu, bob accepts the invitation, both exchange formatted
// lines and see them in their colours; ann punts carol from a public conference carol joined
// through the center; an invitation ann withdraws leaves the list and carol's dialog; when
// ann's connection is lost her windows end.

#include "ConferenceDesktops.h"

#include "conference/widgets/ChatInputEdit.h"
#include "conference/widgets/ConferenceCenterDlg.h"
#include "conference/widgets/ConferenceInviteDlg.h"
#include "conference/widgets/ConferencePeopleList.h"
#include "conference/widgets/CreateConferenceDlg.h"
#include "contacts/commands/ContactCommands.h"
#include "ui/IconButton.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>

using namespace ConferenceDesktops;

namespace {

const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.com");
const QString kCarol = QStringLiteral("carol@example.com");

// The row in the conference's own people is used as the row in the list widget's model as well, so
// the two must keep the same order.
int RowOf(CConferenceDlg* window, const QString& email)
{
    return window->Conference().People().RowOf(email);
}

// Types a line in the input box and sends it with Enter.
void Say(CConferenceDlg* window, const QString& text)
{
    QTest::keyClicks(window->Input(), text);
    QTest::keyClick(window->Input(), Qt::Key_Return);
}

} // namespace

// The slots run in the order they are declared and build on one another. The first opens the
// private conference that the formatting, invitation and lost connection tests go on using; the
// punting test works in a public one of its own and leaves it alone. Stopping the server has to
// come last, since it cuts off all three users.
class TestConferenceEndToEnd : public QObject
{
    Q_OBJECT

private:
    ServerProcess m_server;
    std::unique_ptr<Desktop> m_ann;
    std::unique_ptr<Desktop> m_bob;
    std::unique_ptr<Desktop> m_carol;
    // A QPointer turns null when the window is deleted. The later tests check it first and so stop
    // cleanly if the first test failed or the window has gone.
    QPointer<CConferenceDlg> m_annPrivate;

private slots:
    void initTestCase()
    {
        qunsetenv("http_proxy");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_ann = std::make_unique<Desktop>(kAnn);
        m_bob = std::make_unique<Desktop>(kBob);
        m_carol = std::make_unique<Desktop>(kCarol);
        // SignOn() returns once the whole sign-on chain has run, so the three users come online
        // one after the other.
        QVERIFY(m_ann->SignOn(m_server, kBob));
        QVERIFY(m_bob->SignOn(m_server, kAnn));
        QVERIFY(m_carol->SignOn(m_server, kAnn));
        // Bob's entry has to be in ann's contacts and shown before the row menu test takes the
        // first one. isEmpty() is tested first because [0] on an empty list is not allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!m_ann->Core().Contacts().EntriesOf(kBob).isEmpty() &&
                                     m_ann->Core().Contacts().EntriesOf(kBob)[0]->m_bShown,
                                 kWaitMs);
    }

    void cleanupTestCase()
    {
        // The clients are destroyed while m_server still exists. reset() on an empty pointer does
        // nothing, so this also works when initTestCase() stopped half way.
        m_carol.reset();
        m_bob.reset();
        m_ann.reset();
    }

    void privateConferenceFromTheRowMenu()
    {
        const ContactEntry* bob = m_ann->Core().Contacts().EntriesOf(kBob).first();
        m_ann->Core().ContactCommands().RunRowCommand(ContactRef::Of(*bob), RowCommand::Conference);
        m_annPrivate = m_ann->Window(QStringLiteral("Private Conference"));
        QVERIFY(m_annPrivate);
        // The name starts with the creator's address and differs from the caption. It is the name,
        // not the caption, that bob's pending invitations are looked up by below.
        QVERIFY(m_annPrivate->Conference().Name().startsWith(kAnn));

        // bob is asked, and his main window's notice flashes while the dialog waits.
        QTRY_COMPARE_WITH_TIMEOUT(m_bob->Windows().InvitationDialogs().size(), 1, kWaitMs);
        // first() is allowed because the wait above has seen exactly one dialog.
        CConferenceInviteDlg* invitation = m_bob->Windows().InvitationDialogs().first();
        QCOMPARE(invitation->Text()->text(),
                 QStringLiteral("Would you like to conference with ann(ann@example.com)?\n"
                                "Description: Private Conference"));
        QVERIFY(m_bob->Main().Attention().PendingInvitations().contains(
            m_annPrivate->Conference().Name()));
        // ann lists bob as invited meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(m_annPrivate->Conference().People().IsInviting(kBob), kWaitMs);

        // Accepting opens bob's window only after a while, so the window is waited for first and
        // fetched again afterwards.
        invitation->YesButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->Window(QStringLiteral("Private Conference")), kWaitMs);
        QVERIFY(m_bob->Main().Attention().PendingInvitations().isEmpty());
        CConferenceDlg* bobWindow = m_bob->Window(QStringLiteral("Private Conference"));
        // Each side learns of the arrival over its own connection, hence one wait for bob's count
        // and another for ann's list.
        QTRY_COMPARE_WITH_TIMEOUT(bobWindow->Conference().People().Count(), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_annPrivate->Conference().People().IsInviting(kBob), kWaitMs);
        // The plain name shows that the mark is gone: an invited person's row reads like "carol
        // (Inviting...)".
        QCOMPARE(m_annPrivate->PeopleList()->model()->index(RowOf(m_annPrivate, kBob), 0)
                     .data()
                     .toString(),
                 QStringLiteral("bob"));
        // The right belongs to ann, who started the conference; accepting an invitation does not
        // give it to bob.
        QVERIFY(m_annPrivate->Conference().IsAdministrator());
        QVERIFY(!bobWindow->Conference().IsAdministrator());
    }

    void formattedLinesInTheirColours()
    {
        QVERIFY(m_annPrivate);
        CConferenceDlg* bobWindow = m_bob->Window(QStringLiteral("Private Conference"));
        QVERIFY(bobWindow);
        m_annPrivate->FormatButton(0)->click(); // bold
        Say(m_annPrivate, QStringLiteral("hello bob"));
        bobWindow->FormatButton(1)->click(); // italic
        Say(bobWindow, QStringLiteral("hi ann"));

        // data() turns the QPointer into a plain pointer, since both elements of the list must
        // have the same type.
        for (CConferenceDlg* window : {m_annPrivate.data(), bobWindow}) {
            QTRY_VERIFY_WITH_TIMEOUT(LineWith(window->Transcript(), QStringLiteral("hi ann")).isValid(),
                                     kWaitMs);
            QVERIFY(LineWith(window->Transcript(), QStringLiteral("hello bob")).isValid());
        }
        // In each window the user's own lines are red and the other's take a palette colour:
        // bob was the second row in ann's window, ann the first in bob's.
        const QTextBlock annSaysInAnn = LineWith(m_annPrivate->Transcript(), QStringLiteral("hello bob"));
        const QTextBlock bobSaysInAnn = LineWith(m_annPrivate->Transcript(), QStringLiteral("hi ann"));
        const QTextBlock annSaysInBob = LineWith(bobWindow->Transcript(), QStringLiteral("hello bob"));
        // Offset 0 lies in the label, which carries the speaker's colour. FormatAt() puts the
        // cursor one further, at offset + 1, because a text cursor reports the format of the
        // character before it.
        QCOMPARE(FormatAt(annSaysInAnn, 0).foreground().color(), QColor(255, 0, 0));
        QCOMPARE(FormatAt(bobSaysInAnn, 0).foreground().color(), QColor(0, 128, 128));
        QCOMPARE(FormatAt(annSaysInBob, 0).foreground().color(), QColor(0, 128, 255));
        QVERIFY(annSaysInAnn.text().startsWith(QStringLiteral("ann")));
        // The text keeps the format it was written in.
        const int hello = int(annSaysInBob.text().indexOf(QStringLiteral("hello")));
        QCOMPARE(FormatAt(annSaysInBob, hello).fontWeight(), int(QFont::Bold));
        const QTextBlock bobSaysInBob = LineWith(bobWindow->Transcript(), QStringLiteral("hi ann"));
        // The label stands in front of the text, so the text's own offset has to be searched for;
        // offset 0 would give the label's format.
        const int hi = int(bobSaysInBob.text().indexOf(QStringLiteral("hi ann")));
        QVERIFY(FormatAt(bobSaysInBob, hi).fontItalic());
        // Ann's bold must not have spread to the line bob wrote in italics.
        QVERIFY(!FormatAt(bobSaysInBob, hi).font().bold());
    }

    void administratorPuntsFromAPublicConference()
    {
        // ann creates "Hall" in the center.
        m_ann->Core().Conferences().OpenCenter();
        QPointer<CConferenceCenterDlg> annCenter = m_ann->Windows().CenterWindow();
        QVERIFY(annCenter);
        // Set up before the click, since the dialog opens and closes within it; the window is
        // looked up straight afterwards.
        WhenModal<CCreateConferenceDlg>([](CCreateConferenceDlg* dlg) {
            QTest::keyClicks(dlg->NameEdit(), QStringLiteral("Hall"));
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        annCenter->CreateButton()->click();
        QPointer<CConferenceDlg> hall = m_ann->Window(QStringLiteral("Hall (Public)"));
        QVERIFY(hall);
        // The window is there at once, but the administrator's right is waited for. Punting
        // depends on it.
        QTRY_VERIFY_WITH_TIMEOUT(hall->Conference().IsAdministrator(), kWaitMs);

        // carol finds it in her center and joins.
        m_carol->Core().Conferences().OpenCenter();
        QPointer<CConferenceCenterDlg> carolCenter = m_carol->Windows().CenterWindow();
        QVERIFY(carolCenter);
        // Carol's list fills some time after her center opens. The exact match keeps a name that
        // merely contains "Hall" from passing.
        QTRY_VERIFY_WITH_TIMEOUT(
            !carolCenter->PublicList()->findItems(QStringLiteral("Hall"), Qt::MatchExactly).isEmpty(),
            kWaitMs);
        carolCenter->PublicList()->findItems(QStringLiteral("Hall"), Qt::MatchExactly)
            .first()
            ->setSelected(true);
        // Selecting the row brings in the users. Ann is the only one so far, and column 1 holds
        // her address.
        QTRY_COMPARE_WITH_TIMEOUT(carolCenter->UsersList()->topLevelItemCount(), 1, kWaitMs);
        QCOMPARE(carolCenter->UsersList()->topLevelItem(0)->text(1), kAnn);
        carolCenter->JoinButton()->click();
        QPointer<CConferenceDlg> carolHall = m_carol->Window(QStringLiteral("Hall (Public)"));
        QVERIFY(carolHall);
        // The wait is on ann's list, not carol's window, because the next step needs carol's row
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(hall->Conference().People().Contains(kCarol), kWaitMs);

        // ann punts carol from the people list's menu.
        hall->PeopleList()->setCurrentIndex(
            hall->PeopleList()->model()->index(RowOf(hall, kCarol), 0));
        // The last argument separates a member from someone still invited. It is false here
        // because carol has joined; withdrawnInvitationLeavesTheList() passes true and expects the
        // menu for invited people.
        hall->PrepareMenu(kCarol, QStringLiteral("carol"), false);
        QVERIFY(hall->MemberAction(4)->isEnabled());
        hall->MemberAction(4)->trigger();
        // Being punted ends the conference but not the window: carol's stays open with its input
        // disabled, which is why carolHall can still be read.
        QTRY_VERIFY_WITH_TIMEOUT(carolHall->Conference().IsDead(), kWaitMs);
        QVERIFY(!carolHall->Input()->isEnabled());
        // Ann's side is updated separately and gets its own wait. The line about carol leaving
        // must be in the transcript by the time her row is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!hall->Conference().People().Contains(kCarol), kWaitMs);
        QVERIFY(hall->Transcript()->toPlainText().contains(
            QStringLiteral("carol (carol@example.com) left the conference. . .")));
        // Carol's own center can still close.
        carolCenter->close();
        annCenter->close();
    }

    void withdrawnInvitationLeavesTheList()
    {
        QVERIFY(m_annPrivate);
        // carol is dropped on ann's people list.
        QMimeData data;
        // The payload is made by the functions of ContactCommands, so the test does not repeat the
        // format. data is a local that both events point to; it has to live until the second
        // sendEvent() returns.
        data.setData(ContactCommands::ContactDragFormat(),
                     ContactCommands::EncodeContactDrag(kCarol, QStringLiteral("carol")));
        // The list is a scroll area, and its viewport is the widget that receives the mouse and
        // drag events.
        QWidget* target = m_annPrivate->PeopleList()->viewport();
        // The events are sent by hand because a real drag needs a moving mouse and runs a loop of
        // its own. The enter event goes first, as it does in a real drag.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);

        QTRY_COMPARE_WITH_TIMEOUT(m_carol->Windows().InvitationDialogs().size(), 1, kWaitMs);
        // Carol's dialog and the mark in ann's list travel separately, so both are waited for
        // before the row's text is read.
        QTRY_VERIFY_WITH_TIMEOUT(m_annPrivate->Conference().People().IsInviting(kCarol), kWaitMs);
        QCOMPARE(m_annPrivate->PeopleList()
                     ->model()
                     ->index(RowOf(m_annPrivate, kCarol), 0)
                     .data()
                     .toString(),
                 QStringLiteral("carol (Inviting...)"));

        // True marks carol as invited and not yet a member, and the menu returned must be the one
        // that holds the cancel action used next.
        QCOMPARE(m_annPrivate->PrepareMenu(kCarol, QStringLiteral("carol"), true),
                 m_annPrivate->InvitedMenu());
        m_annPrivate->CancelInviteAction()->trigger();
        // Carol answers nothing: her dialog has to close by itself once the withdrawal reaches
        // her, and the pending notice has to go with it.
        QTRY_VERIFY_WITH_TIMEOUT(m_carol->Windows().InvitationDialogs().isEmpty(), kWaitMs);
        QVERIFY(m_carol->Main().Attention().PendingInvitations().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!m_annPrivate->Conference().People().Contains(kCarol), kWaitMs);
        QVERIFY(m_annPrivate->Transcript()->toPlainText().contains(
            QStringLiteral("carol (carol@example.com) will not be joining us today. . .")));
        // bob, in the conference too, saw the invitation come and go.
        CConferenceDlg* bobWindow = m_bob->Window(QStringLiteral("Private Conference"));
        QTRY_VERIFY_WITH_TIMEOUT(bobWindow->Transcript()->toPlainText().contains(
                                     QStringLiteral("will not be joining us today")),
                                 kWaitMs);
    }

    void lostConnectionEndsTheWindows()
    {
        QVERIFY(m_annPrivate);
        // Ends the connection from the server's side, with no sign-off by ann before it.
        m_server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_annPrivate->Conference().IsDead(), kWaitMs);
        // endsWith() also demands that nothing is written after the notice, and the newline is
        // part of the match.
        QVERIFY(m_annPrivate->Transcript()->toPlainText().endsWith(
            QStringLiteral("Your connection has been lost!\n")));
        QVERIFY(!m_annPrivate->Input()->isEnabled());
        QVERIFY(!m_annPrivate->ConferenceMenu()->isEnabled());
        // The client's list is empty by now although the window is still there, so the window's
        // Conference() must stay readable after its entry has left the list.
        QVERIFY(m_ann->Core().Conferences().Conferences().IsEmpty());
        // The window stays until ann closes it.
        QVERIFY(m_annPrivate->isVisible());
    }
};

// Creates the application object that the widgets need before the first slot runs.
QTEST_MAIN(TestConferenceEndToEnd)
#include "tst_ConferenceEndToEnd.moc"
