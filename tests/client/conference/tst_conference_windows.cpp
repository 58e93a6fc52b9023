// The conference windows offscreen, over the controller and a session against the fake
// server: the conference window's lines, input, format bar, menus, splitter, dead state and
// closing; the center; the invitation dialog; "Pick Names"; the transcript's scrolling.

#include "ConferenceWire.h"

#include "conference/widgets/ChatInputEdit.h"
#include "conference/widgets/ChatView.h"
#include "conference/widgets/ConferenceCenterDlg.h"
#include "conference/widgets/ConferenceDesk.h"
#include "conference/widgets/ConferenceDlg.h"
#include "conference/widgets/ConferenceInviteDlg.h"
#include "conference/widgets/ConferencePeopleList.h"
#include "conference/widgets/ConferenceWindows.h"
#include "conference/widgets/CreateConferenceDlg.h"
#include "conference/widgets/PickNamesDlg.h"
#include "contacts/commands/ContactCommands.h"
#include "messaging/widgets/ContactCheckList.h"
#include "ui/IconButton.h"
#include "ui/ImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using CW = ConferenceWire;

namespace {

// Stands in for the desk the windows call out to. It answers with a preset list of people and logs
// the other requests as a verb plus an email, so a test can compare what was asked and in what
// order. Display names and parent widgets are ignored.
class RecordingDesk : public IConferenceDesk
{
public:
    ConferencePersons OnlineContacts() override { return m_listOnline; }
    void OpenComposer(const QString& email, const QString&) override
    {
        m_listCalls << QStringLiteral("composer ") + email;
    }
    void OpenUserInfo(const QString& email, const QString&, QWidget*) override
    {
        m_listCalls << QStringLiteral("info ") + email;
    }
    void AddToContactList(const QString& email, const QString&, QWidget*) override
    {
        m_listCalls << QStringLiteral("add ") + email;
    }
    // Empty unless a test fills it, as inviteFromPickNames does before it opens the dialog.
    ConferencePersons m_listOnline;
    // One list for the three kinds of request, so their relative order shows as well.
    QStringList m_listCalls;
};

// The controller over the real windows.
struct Windows : ConferenceSession
{
    // The order of these members matters. Members are built top to bottom and destroyed bottom to
    // top, so the windows can hold a reference to the desk and the controller can use the windows
    // for as long as it lives. The settings come from the base class, which is built earlier
    // still.
    RecordingDesk desk;
    CConferenceWindows windows{desk, *h.m_pSettings};
    CConferenceController real{Services(windows)};

    // Goes through the controller as a user's join would, then looks up the window made for it.
    // Returns null when the controller has no conference of that name, so callers check the result
    // or rely on an earlier check of the same path.
    CConferenceDlg* Open(const QString& name)
    {
        real.JoinConference(name, name + QStringLiteral(" (Public)"), QString(), true);
        CConference* c = real.FindConference(name);
        return c ? windows.WindowOf(*c) : nullptr;
    }
    // The pairs are one flat list, email then name: {kAnn, "Ann", kBob, "Bob"} announces two
    // people. An empty name is allowed.
    void Announce(const QString& name, const QStringList& pairs)
    {
        Dispatch(Chat(QStringLiteral("CHATANNOUNCE"), QString(), QStringList{name} + pairs));
    }
};

// Answers the next modal message box with the given button and records its text.
void AnswerNextBox(QMessageBox::StandardButton answer, QString* text)
{
    // Must be called before the action that opens the box. A modal box blocks its caller in a
    // nested event loop, and the zero timer fires inside that loop. The lambda keeps the text
    // pointer, so the string has to outlive the box.
    QTimer::singleShot(0, [answer, text] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        *text = box->text();
        // The answer must be one of the buttons the box offers, because button() returns null for
        // one it lacks.
        box->button(answer)->click();
    });
}

// Works like AnswerNextBox and must also be armed before the dialog opens. It checks that the
// suggested file name ends in "QvLog.log", then replaces it with the given path and accepts.
void SaveInto(const QString& path)
{
    QTimer::singleShot(0, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("QvLog.log")));
        dialog->selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// The format of the first character of the first occurrence of text in the transcript.
QTextCharFormat FormatAt(CChatView* view, const QString& text)
{
    // The search starts at the top and ignores case by default. Pick a text that does not occur
    // earlier in the transcript in any case, or the format of the wrong line comes back.
    QTextCursor cursor = view->document()->find(text);
    if (cursor.isNull())
        return {};
    // charFormat() describes the character before the cursor, hence the step of one. If "Bob:"
    // starts at position 50, the cursor goes to 51 and reads the "B"; at 50 it would read the
    // character in front of the label.
    cursor.setPosition(cursor.selectionStart() + 1);
    return cursor.charFormat();
}

} // namespace

// QtTest runs each private slot as one test. The class has no fields: a test builds its own
// session or widgets, so none depends on what another left behind.
class TestConferenceWindows : public QObject
{
    Q_OBJECT

private slots:
    void windowOpensSubscribedAtItsSize();
    void linesShowWithTheirFormatsAndColours();
    void enterAndCtrlEnterSend();
    void formatBarShapesTheMarkup();
    void peopleMenusFollowTheRow();
    void droppedContactIsInvited();
    void inviteFromPickNames();
    void splitterStopsAtItsLimits();
    void deadWindowStillSavesAndUnsubscribes();
    void closeAsksToSave();
    void centerListsJoinAndCreate();
    void createDialogEmptiesPublicPassword();
    void invitationDialogAnswers();
    void transcriptFollowsOnlyAtTheEnd();
};

void TestConferenceWindows::windowOpensSubscribedAtItsSize()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Room (Public)"));
    QCOMPARE(dlg->size(), QSize(600, 400));
    QCOMPARE(dlg->FontBox()->currentText(), QStringLiteral("Arial"));
    QCOMPARE(dlg->SizeBox()->currentText(), QStringLiteral("0"));
    QCOMPARE(dlg->SendButton()->text(), QStringLiteral("ZIRV"));
    // "Chat Flash" and "Chat Timestamp" are on until the server says otherwise.
    QVERIFY(dlg->ToggleAction(ConferenceToggle::Flash)->isChecked());
    // Compares the view with the menu instead of with a fixed value, so the two cannot drift apart
    // at opening.
    QVERIFY(dlg->Transcript()->Timestamp() ==
            dlg->ToggleAction(ConferenceToggle::Timestamp)->isChecked());
    QVERIFY(dlg->ToggleAction(ConferenceToggle::PlaySound)->isChecked());
    // SentUntilMarker hands over the commands sent so far and starts afresh. Tests that discard
    // its result do so to drop the subscribe command, so that later comparisons list just their
    // own traffic.
    const QStringList sent = w.SentUntilMarker();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].startsWith(QLatin1String("CHATSUBSCRIBE server Room")));

    // Opening it again raises the same window.
    QCOMPARE(w.Open(QStringLiteral("room")), dlg);
    // "room" found the conference opened as "Room", so names are matched without regard to case
    // and no second window appears.
    QCOMPARE(w.windows.Windows().size(), 1);
}

void TestConferenceWindows::linesShowWithTheirFormatsAndColours()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    // Turned off before the window opens, so that the labels below read "Bob:" without a time.
    w.h.Session().SetPref(LongPref::ChatTimestamp, 0);
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    w.Announce(QStringLiteral("room"), {CW::kAnn, QStringLiteral("Ann"), CW::kBob,
                                        QStringLiteral("Bob")});
    QCOMPARE(dlg->PeopleList()->model()->rowCount(), 2);
    QCOMPARE(dlg->PeopleList()->model()->index(1, 0).data().toString(), QStringLiteral("Bob"));
    // The colour is nine digits, three to a channel: 255000000 is red 255, green 0, blue 0. Tags
    // apply from where they stand, so "plain" keeps the normal weight and "bold" does not.
    w.Dispatch(CW::Chat(QStringLiteral("CHATMESSAGE"), CW::kBob,
                        {QStringLiteral("room"), QStringLiteral("plain <B>bold<COLOR=255000000>red")}));
    CChatView* view = dlg->Transcript();
    QVERIFY(view->toPlainText().contains(
        QStringLiteral("Ann (ann@example.com) joined the conference. . .\n")));
    QVERIFY(view->toPlainText().contains(QStringLiteral("Bob: plain boldred\n")));
    // Other people's labels are teal and the user's own are red, as the check on Ann's label
    // further down shows. Both stay apart from the colours inside the message.
    QCOMPARE(FormatAt(view, QStringLiteral("Bob:")).foreground().color(), QColor(0, 128, 128));
    QCOMPARE(FormatAt(view, QStringLiteral("Bob:")).fontWeight(), int(QFont::Bold));
    // The label is bold, and its weight must not run on into the message after it.
    QCOMPARE(FormatAt(view, QStringLiteral("plain")).fontWeight(), int(QFont::Normal));
    QCOMPARE(FormatAt(view, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QCOMPARE(FormatAt(view, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    QVERIFY(FormatAt(view, QStringLiteral("joined")).fontItalic());

    // With the timestamp on the label loses its colon and gains the time.
    dlg->ToggleAction(ConferenceToggle::Timestamp)->trigger();
    w.Dispatch(CW::Chat(QStringLiteral("CHATMESSAGE"), CW::kAnn,
                        {QStringLiteral("room"), QStringLiteral("again")}));
    // The exact time can be expected because the session under test does not follow the wall
    // clock.
    QVERIFY(view->toPlainText().endsWith(QStringLiteral("Ann (03:04:05 PM): again\n")));
    QCOMPARE(FormatAt(view, QStringLiteral("(03:04")).fontPointSize(), 8.0);
    // The search text includes "03" because "Ann (" alone would first match the line saying that
    // Ann joined, which has another format.
    QCOMPARE(FormatAt(view, QStringLiteral("Ann (03")).foreground().color(), QColor(255, 0, 0));
    // Lines already shown keep their form.
    QVERIFY(view->toPlainText().contains(QStringLiteral("Bob: plain")));
    // A message from someone not listed shows nothing.
    const QString before = view->toPlainText();
    w.Dispatch(CW::Chat(QStringLiteral("CHATMESSAGE"), CW::kCarol,
                        {QStringLiteral("room"), QStringLiteral("psst")}));
    QCOMPARE(view->toPlainText(), before);
}

void TestConferenceWindows::enterAndCtrlEnterSend()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    CChatInputEdit* input = dlg->Input();
    w.SentUntilMarker();

    QTest::keyClicks(input, QStringLiteral("hi"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("yo"));
    // With the Ctrl-Enter option off, both Enter and Ctrl+Enter send.
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(input->toPlainText().isEmpty());
    // Only spaces: nothing is sent and the spaces stay.
    QTest::keyClicks(input, QStringLiteral("   "));
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(input->toPlainText(), QStringLiteral("   "));
    // CHATINCOMING goes out once when typing starts, not once per key: "hi" is two keys and one
    // notice. The spaces add nothing to this list, neither a notice nor a message.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATINCOMING room", "CHATMESSAGE room hi", "CHATINCOMING room",
                          "CHATMESSAGE room yo"}));

    // With Ctrl-Enter on, Enter breaks the line and only Ctrl+Enter sends.
    input->clear();
    // Triggering the action also stores the option on the server, which is the first command
    // expected below.
    dlg->ToggleAction(ConferenceToggle::CtrlEnter)->trigger();
    QTest::keyClicks(input, QStringLiteral("a"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("b"));
    QCOMPARE(input->toPlainText(), QStringLiteral("a\nb"));
    QTest::keyClick(input, Qt::Key_Up); // consumed: the caret stays
    QTest::keyClicks(input, QStringLiteral("c"));
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    // The box holds "a", a newline and "bc", and the break is sent as "\r\n". Had the Up key moved
    // the caret, the "c" would have landed on the first line.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"NEWLONGPREFS server Chat Ctrl-Enter 1", "CHATINCOMING room",
                          "CHATMESSAGE room a\r\nbc"}));
}

void TestConferenceWindows::formatBarShapesTheMarkup()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    CChatInputEdit* input = dlg->Input();
    w.SentUntilMarker();

    dlg->FormatButton(0)->click(); // bold
    // QIcon has no equality operator. Equal cache keys show that the button holds the very icon
    // the store hands out.
    QCOMPARE(dlg->FormatButton(0)->NormalIcon().cacheKey(),
             CIconStore::Icon(IconId::BoldOn).cacheKey());
    dlg->SizeBox()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated(), which Qt keeps for a choice made by the user, so
    // the test emits it to make the window react.
    emit dlg->SizeBox()->activated(2);
    QTest::keyClicks(input, QStringLiteral("hi"));
    dlg->Send();
    // After a send the box keeps the bar's format for the next line.
    QTest::keyClicks(input, QStringLiteral("x"));
    dlg->Send();
    // Bold is opened once for the run, while the size tag is repeated before each character: "hi"
    // becomes <B><SIZE=+2>h<SIZE=+2>i. The second message carries the same tags although the box
    // was emptied in between.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATINCOMING room", "CHATMESSAGE room <B><SIZE=+2>h<SIZE=+2>i",
                          "CHATINCOMING room", "CHATMESSAGE room <B><SIZE=+2>x"}));

    // A click in the box reports the caret's format to the bar.
    dlg->FormatButton(0)->click(); // bold off
    input->clear();
    // The text goes in through a cursor with a format of its own, bypassing the bar. The bar and
    // the text now differ, and the click has something to report.
    QTextCursor cursor(input->document());
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("Courier New")});
    cursor.insertText(QStringLiteral("slanted"), italic);
    // The cursor stands after the inserted word, so the click lands at its end and the caret takes
    // the format of "slanted".
    QTest::mouseClick(input->viewport(), Qt::LeftButton, {},
                      input->cursorRect(cursor).center());
    QCOMPARE(dlg->FormatButton(1)->NormalIcon().cacheKey(),
             CIconStore::Icon(IconId::ItalicOn).cacheKey());
    QCOMPARE(dlg->FormatButton(0)->NormalIcon().cacheKey(),
             CIconStore::Icon(IconId::BoldOff).cacheKey());
    QCOMPARE(dlg->FontBox()->currentText(), QStringLiteral("Courier New"));
    // The inserted text has no size of its own, and the box stays at the index chosen earlier.
    QCOMPARE(dlg->SizeBox()->currentIndex(), 2);
}

void TestConferenceWindows::peopleMenusFollowTheRow()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    w.Announce(QStringLiteral("room"), {CW::kAnn, QString(), CW::kBob, QStringLiteral("Bob")});
    // Bob tells the room that he is waiting for Carol. She gets a row below the two members,
    // marked as invited rather than present.
    w.Dispatch(CW::Chat(QStringLiteral("CHATWAITFOR"), CW::kBob,
                        {QStringLiteral("room"), CW::kCarol, QStringLiteral("Carol")}));
    QCOMPARE(dlg->PeopleList()->model()->index(2, 0).data().toString(),
             QStringLiteral("Carol (Inviting...)"));
    w.SentUntilMarker();

    // The last argument tells whether the person is still being invited. It decides which of the
    // two menus comes back: false gives the member menu, true the invited one.
    QMenu* menu = dlg->PrepareMenu(CW::kBob, QStringLiteral("Bob"), false);
    QCOMPARE(menu, dlg->MemberMenu());
    QCOMPARE(dlg->MemberAction(0)->text(), QStringLiteral("Info for Bob (bob@example.com)"));
    // Ann is not the administrator yet, so the last two entries are off. Entry 4 is the punt, as
    // the commands below show.
    QVERIFY(!dlg->MemberAction(4)->isEnabled());
    QVERIFY(!dlg->MemberAction(5)->isEnabled());
    dlg->MemberAction(0)->trigger();
    dlg->MemberAction(1)->trigger();
    dlg->MemberAction(2)->trigger();
    // The first three entries go to the desk. They send nothing to the server, since the later
    // list of commands has no trace of them.
    QCOMPARE(w.desk.m_listCalls,
             (QStringList{"info bob@example.com", "add bob@example.com", "composer bob@example.com"}));

    // The administrator's menu punts the selected row.
    w.Dispatch(CW::Chat(QStringLiteral("CHATADMIN"), QString(), {QStringLiteral("room"), CW::kAnn}));
    // Punting goes by the selected row, so Bob's row has to be current before the entry is
    // triggered.
    dlg->PeopleList()->setCurrentIndex(dlg->PeopleList()->model()->index(1, 0));
    dlg->PrepareMenu(CW::kBob, QStringLiteral("Bob"), false);
    QVERIFY(dlg->MemberAction(4)->isEnabled());
    dlg->MemberAction(4)->trigger();

    QCOMPARE(dlg->PrepareMenu(CW::kCarol, QStringLiteral("Carol"), true), dlg->InvitedMenu());
    // Bob's row was the last one the test selected, yet the commands name Carol: the cancel goes
    // by the person passed to PrepareMenu. One command withdraws the invitation and one tells the
    // room to stop waiting.
    dlg->CancelInviteAction()->trigger();
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATPUNTUSERS server Room bob@example.com",
                          "CHATCANCELINVITE carol@example.com Room",
                          "CHATWAITFORCANCEL server Room carol@example.com Carol"}));

    // A double click on a row writes to that person.
    const QRect row = dlg->PeopleList()->visualRect(dlg->PeopleList()->model()->index(1, 0));
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the two fit together.
    QTest::mouseDClick(dlg->PeopleList()->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(w.desk.m_listCalls.last(), QStringLiteral("composer bob@example.com"));
}

void TestConferenceWindows::droppedContactIsInvited()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    w.SentUntilMarker();
    QMimeData data;
    // The payload is the contact's email and name, encoded by the same helper the contact commands
    // provide, under their own drag format.
    data.setData(ContactCommands::ContactDragFormat(),
                 ContactCommands::EncodeContactDrag(CW::kCarol, QStringLiteral("Carol")));
    QWidget* target = dlg->PeopleList()->viewport();
    // The events are made by hand because a real drag would run its own loop. The enter event
    // comes first and must be accepted, as in a real drag, before the drop follows.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    const QStringList sent = w.SentUntilMarker();
    QCOMPARE(sent.size(), 2);
    // The room hears that Carol is awaited before the invitation itself goes to her.
    QCOMPARE(sent[0], QStringLiteral("CHATWAITFOR server Room carol@example.com Carol"));
    QVERIFY(sent[1].startsWith(QLatin1String("CHATINVITE carol@example.com Room ")));
}

void TestConferenceWindows::inviteFromPickNames()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    w.Announce(QStringLiteral("room"), {CW::kBob, QStringLiteral("Bob")});
    w.desk.m_listOnline = {{CW::kBob, QStringLiteral("Bob")},
                           {CW::kCarol, QStringLiteral("Carol")},
                           {CW::kAnn, QStringLiteral("Ann")}};
    w.SentUntilMarker();
    // Armed before OpenInvite, which runs the dialog modally and does not return until accept() is
    // called in here.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(qobject_cast<CPickNamesDlg*>(QApplication::activeModalWidget()));
        auto* pick = qobject_cast<CPickNamesDlg*>(QApplication::activeModalWidget());
        QCOMPARE(pick->Prompt()->text(),
                 QStringLiteral("Select the names of people who you would like to invite into "
                                "this conference."));
        // All three rows are ticked on purpose, so leaving people out is up to the conference
        // window and not to the choice made here.
        for (int i = 0; i < 3; ++i)
            pick->List()->SetChecked(i, true);
        pick->accept();
    });
    dlg->OpenInvite();
    // Bob is listed already and Ann is the user: only Carol is invited.
    const QStringList sent = w.SentUntilMarker();
    // An invitation takes two commands, a CHATWAITFOR and a CHATINVITE, so two in total means one
    // person was invited.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0], QStringLiteral("CHATWAITFOR server Room carol@example.com Carol"));
}

void TestConferenceWindows::splitterStopsAtItsLimits()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    QCOMPARE(dlg->PeopleWidth(), 125);
    QWidget* band = dlg->SplitterBand();
    QCOMPARE(band->cursor().shape(), Qt::SplitHCursor);
    const QPoint start = band->rect().center();
    QTest::mousePress(band, Qt::LeftButton, {}, start);
    // The move is built by hand so that it carries the left button as held. The point is the right
    // edge of the dialog, mapped to the band's own coordinates, which asks for a list almost
    // without width. The lower limit of 100 applies.
    QMouseEvent right(QEvent::MouseMove, band->mapFrom(dlg, QPoint(dlg->width() - 1, 50)),
                      dlg->mapToGlobal(QPoint(dlg->width() - 1, 50)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(band, &right);
    QCOMPARE(dlg->PeopleWidth(), 100);
    QCOMPARE(dlg->PeopleList()->width(), 100);
    // Takes a position in the dialog, not a width. Zero asks for a list as wide as the window, and
    // the upper limit of 300 applies.
    dlg->DragSplitterTo(0);
    QCOMPARE(dlg->PeopleWidth(), 300);
    // The list keeps 5 pixels free at its right: in a window 600 wide it starts at 600 - 300 - 5 =
    // 295.
    QCOMPARE(dlg->PeopleList()->x(), dlg->width() - 300 - 5);
    QTest::mouseRelease(band, Qt::LeftButton, {}, band->rect().center());
    // The width reached by the drag is stored, so the check comes after the button is released.
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::ChatNamesWidth), 300);
}

void TestConferenceWindows::deadWindowStillSavesAndUnsubscribes()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    w.Announce(QStringLiteral("room"), {CW::kBob, QStringLiteral("Bob")});
    // An error from the server ends the conference but not the window. Its text becomes the last
    // line and the controls are switched off, while the transcript can still be read and saved.
    w.Dispatch(CW::Chat(QStringLiteral("CHATERROR"), QString(),
                        {QStringLiteral("room"), QStringLiteral("You have been punted.")}));
    QVERIFY(!dlg->Input()->isEnabled());
    QVERIFY(!dlg->PeopleList()->isEnabled());
    QVERIFY(!dlg->ConferenceMenu()->isEnabled());
    QVERIFY(!dlg->PreferencesMenu()->isEnabled());
    QVERIFY(dlg->Transcript()->toPlainText().endsWith(QStringLiteral("You have been punted.\n")));
    // Commands for it go nowhere now.
    w.Announce(QStringLiteral("room"), {CW::kCarol, QStringLiteral("Carol")});
    QVERIFY(!dlg->Transcript()->toPlainText().contains(QStringLiteral("Carol")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talk.log"));
    // Has to come before SaveTranscript, which blocks in the file dialog.
    SaveInto(path);
    QVERIFY(dlg->SaveTranscript());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY(text.contains(QStringLiteral("Bob (bob@example.com) joined the conference. . .")));
    QVERIFY(text.contains(QStringLiteral("You have been punted.")));
    // The setting remembers the folder, without "talk.log".
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::ConferenceSaveDialog), QDir(dir.path()).absolutePath());

    w.SentUntilMarker();
    // Without this, close() would open the question about saving and block, with nothing armed to
    // answer it. The change is itself sent to the server, so it leads the list below.
    w.h.Session().SetPref(LongPref::AskToSaveConf, 0);
    // The pointer turns null when the window is deleted. That happens later, from the event loop,
    // so the test waits for it instead of checking at once.
    QPointer<CConferenceDlg> guard(dlg);
    dlg->close();
    QTRY_VERIFY(!guard);
    // The unsubscribe is still sent although the server had already reported the punt.
    QCOMPARE(w.SentUntilMarker(), (QStringList{"NEWLONGPREFS server Ask To Save Conf 0",
                                               "CHATUNSUBSCRIBE server Room"}));
}

void TestConferenceWindows::closeAsksToSave()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    CConferenceDlg* dlg = w.Open(QStringLiteral("Room"));
    dlg->resize(640, 420);
    QPointer<CConferenceDlg> guard(dlg);
    QString question;
    // Cancel must stop the close: the window stays visible and the conference goes on.
    AnswerNextBox(QMessageBox::Cancel, &question);
    dlg->close();
    // close() does not return until the box has been answered, so the text is already filled in.
    QCOMPARE(question, QStringLiteral("Would you like to save this session?"));
    QVERIFY(guard && guard->isVisible());
    // The size is stored even by a close that was cancelled.
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::ChatWidth), 640);
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::ChatHeight), 420);
    AnswerNextBox(QMessageBox::No, &question);
    dlg->close();
    QTRY_VERIFY(!guard);
    // Closing the window also removes the conference from the controller.
    QVERIFY(!w.real.FindConference(QStringLiteral("Room")));
    // The next window opens at the size the last one had.
    CConferenceDlg* next = w.Open(QStringLiteral("Hall"));
    QCOMPARE(next->size(), QSize(640, 420));
}

void TestConferenceWindows::centerListsJoinAndCreate()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    // Connected before the center opens, since opening it asks for the public list. The replies
    // are plain strings in a fixed order. Note that CHATUSERS gives the name before the email, the
    // reverse of the pairs in Announce.
    QObject::connect(&w.server, &FakeServer::packetReceived, &w.server, [&w](int index) {
        const QString command = w.server.PacketAt(index)->m_strCommand.toUpper();
        if (command == QStringLiteral("REQUESTPUBLICCHATS"))
            w.server.Send(ServerPacket(QStringLiteral("PUBLICCHATS"))
                              .Str(QStringLiteral("zoo"))
                              .Str(QStringLiteral("Apple"))
                              .Get());
        else if (command == QStringLiteral("REQUESTCHATUSERS"))
            w.server.Send(ServerPacket(QStringLiteral("CHATUSERS"))
                              .Str(QStringLiteral("Bob"))
                              .Str(CW::kBob)
                              .Str(QStringLiteral("1"))
                              .Str(QStringLiteral("0"))
                              .Str(QStringLiteral("d"))
                              .Get());
    });
    w.real.OpenCenter();
    CConferenceCenterDlg* center = w.windows.CenterWindow();
    QVERIFY(center && center->isVisible());
    QCOMPARE(center->windowTitle(), QStringLiteral("Pick A Conference. . ."));
    QCOMPARE(center->size(), QSize(400, 200));
    // The reply travels through the fake server, so the rows come later than the call. "zoo" was
    // sent first, yet "Apple" is on top: the list is sorted.
    QTRY_COMPARE(center->PublicList()->topLevelItemCount(), 2);
    QCOMPARE(center->PublicList()->topLevelItem(0)->text(0), QStringLiteral("Apple"));
    QCOMPARE(center->PublicList()->headerItem()->text(0), QStringLiteral("Public Conferences"));
    QCOMPARE(center->UsersList()->headerItem()->text(1), QStringLiteral("Email"));

    // Selecting a row is enough to make the center ask for that conference's users.
    center->PublicList()->topLevelItem(1)->setSelected(true);
    QTRY_COMPARE(center->UsersList()->topLevelItemCount(), 1);
    QCOMPARE(center->UsersList()->topLevelItem(0)->text(1), CW::kBob);

    w.Dispatch(CW::Chat(QStringLiteral("NEWPUBLICCHAT"), QString(), {QStringLiteral("Mid")}));
    // "Mid" is sorted in between and pushes "zoo" from row 1 to row 2. The selection must move
    // with the name, not stay on the row number.
    QCOMPARE(center->PublicList()->topLevelItem(1)->text(0), QStringLiteral("Mid"));
    QCOMPARE(center->SelectedName(), QStringLiteral("zoo"));
    w.Dispatch(CW::Chat(QStringLiteral("REMOVEPUBLICCHAT"), QString(), {QStringLiteral("zoo")}));
    QCOMPARE(center->PublicList()->topLevelItemCount(), 2);
    // The selected conference is gone, so its users must not stay on show.
    QCOMPARE(center->UsersList()->topLevelItemCount(), 0);

    center->PublicList()->topLevelItem(1)->setSelected(true);
    center->JoinButton()->click();
    QVERIFY(w.real.FindConference(QStringLiteral("Mid")));

    // The buttons keep the Close button's size and sit in a row at the bottom right.
    QCOMPARE(center->CloseButton()->geometry().right(), center->width() - 10 - 1);
    // Two button widths plus 12 is the margin of 10 and a gap of 2 between Join and Close.
    QCOMPARE(center->JoinButton()->x(), center->width() - 2 * center->CloseButton()->width() - 12);

    center->resize(500, 300);
    QPointer<CConferenceCenterDlg> guard(center);
    center->CloseButton()->click();
    // The center is deleted from the event loop, and the controller must then no longer point to
    // it.
    QTRY_VERIFY(!guard);
    QVERIFY(!w.real.Center());
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::ChatCenterWidth), 500);
}

void TestConferenceWindows::createDialogEmptiesPublicPassword()
{
    CCreateConferenceDlg dialog;
    QVERIFY(dialog.PublicButton()->isChecked());
    QVERIFY(!dialog.PasswordEdit()->isEnabled());
    QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    // The two radio buttons exclude each other, so checking this one releases the public one and
    // opens the password field.
    dialog.PrivateButton()->setChecked(true);
    QVERIFY(dialog.PasswordEdit()->isEnabled());
    dialog.NameEdit()->setText(QStringLiteral("Den"));
    dialog.PasswordEdit()->setText(QStringLiteral("secret"));
    QCOMPARE(dialog.Password(), QStringLiteral("secret"));
    dialog.PublicButton()->setChecked(true);
    QVERIFY(!dialog.PasswordEdit()->isEnabled());
    // A public conference never gets a password, even when one was typed while "private" was
    // chosen. The name is kept through the switch.
    QCOMPARE(dialog.Password(), QString());
    QCOMPARE(dialog.Name(), QStringLiteral("Den"));
}

void TestConferenceWindows::invitationDialogAnswers()
{
    Windows w;
    QVERIFY(w.SignOnAsAnn());
    QStringList pending;
    // The first hook runs when an invitation arrives, the second when it has been answered either
    // way. The list therefore shows what is still waiting for the user.
    w.windows.SetPendingHooks([&](const QString& n) { pending << n; },
                              [&](const QString& n) { pending.removeAll(n); });
    for (const char* name : {"One", "Two"})
        w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                            {QLatin1String(name), QStringLiteral("Bob"), QStringLiteral("Chat")}));
    QList<CConferenceInviteDlg*> dialogs = w.windows.InvitationDialogs();
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(pending, (QStringList{"One", "Two"}));
    CConferenceInviteDlg* one = dialogs[0];
    QVERIFY(one->isVisible());
    // An invitation may appear while the user is typing elsewhere, so it must not take the focus.
    QVERIFY(one->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(one->windowTitle(), QStringLiteral("Conference Invitation"));
    QCOMPARE(one->Text()->text(), QStringLiteral("Would you like to conference with "
                                                 "Bob(bob@example.com)?\nDescription: Chat"));
    QCOMPARE(one->AlwaysAccept()->text(), QStringLiteral("Always accept conference invitations"));
    QVERIFY(!one->AlwaysAccept()->isChecked());
    w.SentUntilMarker();

    one->YesButton()->click();
    // An answered dialog leaves the list later, from the event loop, so the count is waited for.
    QTRY_COMPARE(w.windows.InvitationDialogs().size(), 1);
    QVERIFY(w.real.FindConference(QStringLiteral("One")));
    // The second is closed with its close box: a decline.
    w.windows.InvitationDialogs()[0]->close();
    QTRY_VERIFY(w.windows.InvitationDialogs().isEmpty());
    QVERIFY(pending.isEmpty());
    // Yes first stores the state of the check box, then subscribes; the double space is an empty
    // field. The decline stores no option. It tells Bob that the invitation was denied and the
    // room that it need not wait.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"NEWLONGPREFS server Always Accept Chat 0",
                          "CHATSUBSCRIBE server One Ann  0",
                          "CHATDENYINVITE bob@example.com Two ann@example.com Ann Ann "
                          "(ann@example.com) has denied your invitation.",
                          "CHATWAITFORCANCEL server Two ann@example.com Ann"}));
}

void TestConferenceWindows::transcriptFollowsOnlyAtTheEnd()
{
    CChatView view;
    view.resize(300, 120);
    view.show();
    // Sixty lines are far more than a view 120 pixels high can hold, so there is something to
    // scroll.
    for (int i = 0; i < 60; ++i)
        view.AppendSystemLine(QStringLiteral("line %1").arg(i), ChatColour::GrayText());
    QScrollBar* bar = view.verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // Scrolled away: new lines leave the view where the user put it.
    bar->setValue(bar->maximum() / 2);
    QVERIFY(!view.IsFollowing());
    const int kept = bar->value();
    view.AppendSystemLine(QStringLiteral("more"), ChatColour::WindowText());
    // The range grew with the new line, but the position did not change with it.
    QCOMPARE(bar->value(), kept);
    // Back within three steps of the end: it follows again.
    bar->setValue(bar->maximum() - 2);
    // The end need not be hit exactly: two steps short of the maximum still counts as following.
    QVERIFY(view.IsFollowing());
    view.AppendSystemLine(QStringLiteral("last"), ChatColour::WindowText());
    // The scroll range may grow after the call returns, so the test waits for the bar to catch up.
    QTRY_COMPARE(bar->value(), bar->maximum());
}

// Supplies main() with the application object that widgets need. The .moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestConferenceWindows)
#include "tst_conference_windows.moc"
