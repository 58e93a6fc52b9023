// The sheet and its pages offscreen, over a recording session: which pages show, the enabling
// and linking rules, the sound list, the block list's pending changes, the numeric fields that
// keep the sheet open, changed and defaults, and what is written when the session is signed off.

#include "ClientFakes.h"
#include "MainDlgFixture.h"

#include "contacts/ContactList.h"
#include "core/SettingsStore.h"
#include "prefs/PrefsController.h"
#include "prefs/widgets/BlockPage.h"
#include "prefs/widgets/IncomingPage.h"
#include "prefs/widgets/MiscPage.h"
#include "prefs/widgets/PrefSheet.h"
#include "prefs/widgets/ProxyPage.h"
#include "prefs/widgets/UserPage.h"
#include "prefs/widgets/WindowPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using PrefsRules::PrefPage;

namespace {

// Holds one test's preferences world: a temporary settings file, a recording session, sound player
// and UI, a contact list, and the controller built from them. A test adjusts the session or
// settings first and then calls Open, because pages take their values when they load. Page shows a
// page before handing it out, and OkExpectingBox covers an OK that is refused.
struct Sheet
{
    explicit Sheet(bool signedOn = true)
    {
        // Must be set before a sheet is opened: it decides between the seven pages of a signed-on
        // user and the two of a signed-off one.
        session.m_bSignedOn = signedOn;
        contacts.BlockContact(QStringLiteral("eve@example.com"), false);
    }

    CPrefSheet& Open()
    {
        // The returned reference lasts until the next Open or the end of this struct, whichever
        // comes first.
        sheet = std::make_unique<CPrefSheet>(prefs);
        sheet->show();
        return *sheet;
    }
    template <class T> T* Page(PrefPage page)
    {
        // Showing comes first because a page that has not been shown is not loaded, so its widgets
        // would not hold the stored values yet.
        sheet->ShowPage(page);
        return sheet->PageAs<T>(page);
    }
    // Clicks OK and returns the text of the box that came up instead of closing, if any.
    QString OkExpectingBox()
    {
        QString text;
        // The handler has to be in place before the click, since the click does not return while
        // the box is up. With no box, text stays empty.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
        sheet->OkButton()->click(); // returns once the box is answered
        return text;
    }

    // Declaration order matters: the settings path comes from dir, and prefs is built from the
    // members above it. Destruction runs backwards, so the sheet goes before the controller it
    // works on.
    QTemporaryDir dir;
    CSettingsStore settings{dir.filePath(QStringLiteral("quorvantis.ini"))};
    RecordingSessionLink session;
    CContactList contacts;
    RecordingSoundPlayer sounds;
    RecordingPrefsUi ui;
    CPrefsController prefs{{session, contacts, settings, sounds, ui}};
    std::unique_ptr<CPrefSheet> sheet;
};

// Sends a real mouse click in viewport coordinates, so the list's own hit testing decides what it
// means: on the icon it flips the row, beside the icon it only selects.
void ClickOnItem(QTreeWidget* list, QTreeWidgetItem* item, bool onIcon, CWindowPage* page)
{
    const QRect icon = page->IconRect(item);
    // With an icon from x = 4 to 19 the off-icon click lands at x = 49, at the icon's middle
    // height and so still in the same row.
    const QPoint at = onIcon ? icon.center() : QPoint(icon.right() + 30, icon.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Each test builds its own Sheet, so settings, block list and recorded calls do not carry over
// from one to the next. Only the packet version is shared.
class TestPrefSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void pagesAndTheirLoading()
    {
        Sheet s;
        CPrefSheet& sheet = s.Open();
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Preferences"));
        QStringList titles;
        for (int i = 0; i < sheet.Tabs()->count(); ++i)
            titles << sheet.Tabs()->tabText(i);
        QCOMPARE(titles, (QStringList{"General", "Incoming Messages", "User", "Personal",
                                      "Block List", "Connection", "Misc"}));
        // Only the first page is loaded until another one is shown.
        QVERIFY(sheet.Page(PrefPage::General)->IsLoaded());
        // The sheet's own Page only looks a page up. The template Page of the fixture, used next,
        // also shows it, and that is what triggers the loading.
        QVERIFY(!sheet.Page(PrefPage::Misc)->IsLoaded());
        s.Page<CMiscPage>(PrefPage::Misc);
        QVERIFY(sheet.Page(PrefPage::Misc)->IsLoaded());

        Sheet off(false);
        CPrefSheet& signedOff = off.Open();
        QCOMPARE(signedOff.Tabs()->count(), 2);
        QCOMPARE(signedOff.PageIds(), (QList<PrefPage>{PrefPage::General, PrefPage::Connection}));
    }

    void signedOffGeneralSendsNothingButWritesLocally()
    {
        Sheet s(false);
        bool greyed = false;
        // OpenPreferences runs this function in place of the usual dialog and gets the packets it
        // returns. The captured locals outlive the call, so the result can be checked afterwards.
        s.ui.m_fnSheet = [&](CPrefsController&) {
            CPrefSheet& sheet = s.Open();
            // No ShowPage is needed here: General is the first page and is loaded as soon as the
            // sheet opens.
            auto* general = sheet.PageAs<CWindowPage>(PrefPage::General);
            // Font size, always on top and idle timeout travel to the server in the preference
            // list, so they cannot be edited while signed off.
            greyed = !general->MainWindowGroup()->isEnabled() &&
                     !general->ChooseButton()->isEnabled() && !general->OnTopBox()->isEnabled() &&
                     !general->IdleTimeoutEdit()->isEnabled() && !general->FontLabel()->isEnabled();
            general->IdleTimeoutEdit()->setText(QStringLiteral("x")); // greyed: not checked
            general->SavePasswordBox()->click(); // clears Auto logon too
            sheet.OkButton()->click();
            return sheet.TakePackets();
        };
        // Set before the sheet loads. Starting from 1 makes the 0 read back below proof that
        // clearing Save Password cleared this one too.
        s.settings.Set(SettingKey::AutoLogon, 1);
        s.prefs.OpenPreferences();
        QVERIFY(greyed);
        QVERIFY(!s.sheet->isVisible());
        // Signed off, OK must neither send a packet nor start a wait for answers.
        QCOMPARE(s.session.m_listSent, QStringList());
        QCOMPARE(s.session.m_nWaits, 0);
        QCOMPARE(s.settings.Get(SettingKey::SavePassword), 0);
        QCOMPARE(s.settings.Get(SettingKey::AutoLogon), 0);
        // Sound rows that nobody touched come through OK as they were: still on, still with their
        // file name.
        QCOMPARE(s.settings.Get(SettingKey::MakeMessageSound), 1);
        QCOMPARE(s.settings.Get(SettingKey::FileSound), QStringLiteral("file.wav"));
    }

    // Follows the pair (Save Password, Auto logon) through real clicks: it starts as (on, off),
    // then becomes (off, off), (on, on) and (off, off).
    void loginBoxesAreLinked()
    {
        Sheet s;
        s.Open();
        auto* general = s.Page<CWindowPage>(PrefPage::General);
        QVERIFY(general->SavePasswordBox()->isChecked());
        QVERIFY(!general->AutoLogonBox()->isChecked());
        general->SavePasswordBox()->click();
        general->AutoLogonBox()->click(); // checks Save Password again
        QVERIFY(general->SavePasswordBox()->isChecked());
        QVERIFY(general->AutoLogonBox()->isChecked());
        general->SavePasswordBox()->click(); // clears both
        QVERIFY(!general->AutoLogonBox()->isChecked());
    }

    void soundRows()
    {
        Sheet s;
        // The file is empty but has to exist, because a dialog that asks for an existing file
        // refuses a missing name. Its content does not matter to a player that only records.
        const QString chosen = s.dir.filePath(QStringLiteral("bell.wav"));
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        s.Open();
        auto* general = s.Page<CWindowPage>(PrefPage::General);
        QTreeWidget* list = general->SoundList();
        QCOMPARE(list->topLevelItemCount(), 6);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Conference Invite")); // sorted
        QVERIFY(list->isHeaderHidden());

        // Without a row the three buttons say so.
        for (QPushButton* button :
             {general->TestButton(), general->DisableButton(), general->BrowseButton()}) {
            QString said;
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                said = box->text();
                box->accept();
            });
            button->click();
            QCOMPARE(said, QStringLiteral("You must select an item first."));
        }

        // This item is used to the end of the test, so the rows must not be rebuilt while the page
        // is open.
        QTreeWidgetItem* message = general->SoundRowItem(QStringLiteral("Message"));
        ClickOnItem(list, message, false, general); // selects it, keeps it enabled
        QCOMPARE(general->DisableButton()->text(), QStringLiteral("Disable"));
        // The button acts on the current row, and its text names what the next click will do, not
        // the present state: an enabled row reads "Disable".
        general->DisableButton()->click();
        QCOMPARE(message->data(0, CWindowPage::kEnabledRole).toBool(), false);
        QCOMPARE(general->DisableButton()->text(), QStringLiteral("Enable"));
        QVERIFY(general->IsChanged());

        // A click on another row's icon flips that row; a click below the rows says "Enable".
        QTreeWidgetItem* login = general->SoundRowItem(QStringLiteral("Login"));
        ClickOnItem(list, login, true, general);
        QCOMPARE(login->data(0, CWindowPage::kEnabledRole).toBool(), false);
        ClickOnItem(list, login, true, general);
        QCOMPARE(login->data(0, CWindowPage::kEnabledRole).toBool(), true);
        // Message is still disabled at this point, so "Disable" shows that the button now follows
        // Login, the row whose icon was clicked.
        QCOMPARE(general->DisableButton()->text(), QStringLiteral("Disable"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(5, list->viewport()->height() - 2));
        QCOMPARE(general->DisableButton()->text(), QStringLiteral("Enable"));

        // The click below the rows left no row for the buttons to act on, so Message is chosen
        // again.
        list->setCurrentItem(message);
        // Message was disabled above and not enabled again, yet Test plays it: trying out a sound
        // does not depend on the row being on.
        general->TestButton()->click();
        QCOMPARE(s.sounds.m_listPlayed.size(), 1);

        // The field is found by the object name that Qt's own file dialog gives it; a native
        // dialog has no such child.
        WhenModal<QFileDialog>([&](QFileDialog* dlg) {
            // As a user types the name into the dialog's file name field.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(chosen);
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dlg)->accept();
        });
        general->BrowseButton()->click();
        QCOMPARE(message->text(1), chosen);

        // Message was switched off once and is written as 0; Login was flipped twice and ends at 1
        // again.
        s.sheet->OkButton()->click();
        QCOMPARE(s.settings.Get(SettingKey::MakeMessageSound), 0);
        QCOMPARE(s.settings.Get(SettingKey::MessageSound), chosen);
        QCOMPARE(s.settings.Get(SettingKey::MakeLoginSound), 1);
    }

    void connectionEnablingRules()
    {
        Sheet s;
        // Has to be set before the page loads, as the note about the command line is filled from
        // it.
        s.session.m_fixedServer = ServerAddress(QStringLiteral("localhost"), 4000);
        s.Open();
        auto* page = s.Page<CProxyPage>(PrefPage::Connection);
        // Two independent rules are walked through: the server fields are enabled when the public
        // server is off, and the proxy fields when the proxy is on.
        QVERIFY(page->UsePublicBox()->isChecked());
        QVERIFY(!page->ServerEdit()->isEnabled());
        QVERIFY(!page->ServerPortEdit()->isEnabled());
        // A disabled field still shows its value.
        QCOMPARE(page->ServerPortEdit()->text(), QStringLiteral("1111"));
        QVERIFY(!page->ProxyEdit()->isEnabled());
        QVERIFY(!page->ProxyTimeoutEdit()->isEnabled());
        // isVisibleTo asks whether the note would show along with its page, so the answer does not
        // depend on the state of the window itself.
        QVERIFY(page->CommandLineNote()->isVisibleTo(page));
        QVERIFY(page->CommandLineNote()->text().contains(QStringLiteral("localhost:4000")));
        page->UsePublicBox()->click();
        QVERIFY(page->ServerEdit()->isEnabled());
        QVERIFY(!page->ProxyEdit()->isEnabled());
        page->UseProxyBox()->click();
        QVERIFY(page->ProxyEdit()->isEnabled());
        QVERIFY(page->ProxyPortEdit()->isEnabled());
        QCOMPARE(page->ProxyEdit()->maxLength(), 50);
        // Going back to the public server locks the server fields only; the proxy stays on,
        // because it applies to either choice.
        page->UsePublicBox()->click();
        QVERIFY(!page->ServerEdit()->isEnabled());
        QVERIFY(page->ProxyEdit()->isEnabled());
    }

    // The page keeps additions and deletions as pending changes against the list it loaded, here
    // just eve. Opposite steps on one address cancel out, so the page counts as unchanged again.
    void blockPagePendingLists()
    {
        Sheet s;
        s.Open();
        auto* page = s.Page<CBlockPage>(PrefPage::BlockList);
        QCOMPARE(page->List()->count(), 1);
        QCOMPARE(page->EmailEdit()->maxLength(), 50);
        auto type = [&](const QString& text) { page->EmailEdit()->setText(text); };

        // Add then delete: nothing pending.
        type(QStringLiteral("mal@example.com"));
        page->OnAdd();
        QCOMPARE(page->List()->count(), 2);
        QCOMPARE(page->Edit().PendingAdds(), QStringList{QStringLiteral("mal@example.com")});
        // Nothing is typed or selected between the two calls, so Delete takes the address that was
        // just added.
        page->OnDelete();
        QCOMPARE(page->List()->count(), 1);
        QVERIFY(!page->IsChanged());

        // Delete then add, chosen from the list: nothing pending either.
        page->List()->setCurrentRow(0);
        // Choosing a row copies its address into the edit field.
        QCOMPARE(page->EmailEdit()->text(), QStringLiteral("eve@example.com"));
        page->DeleteButton()->click();
        QCOMPARE(page->Edit().PendingDeletes(), QStringList{QStringLiteral("eve@example.com")});
        type(QStringLiteral("eve@example.com"));
        page->AddButton()->click();
        QVERIFY(!page->IsChanged());
        QCOMPARE(page->List()->count(), 1);

        // Return in the field adds, and the sheet stays open.
        type(QStringLiteral("zed@example.com"));
        // In a dialog, Return normally presses the default button. The page has to use the key up
        // itself, or adding an address would also close the sheet.
        QTest::keyClick(page->EmailEdit(), Qt::Key_Return);
        QCOMPARE(page->List()->count(), 2);
        QVERIFY(s.sheet->isVisible());

        QString said;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            said = box->text();
            box->accept();
        });
        type(QStringLiteral("not an address"));
        page->OnAdd();
        QCOMPARE(said, QStringLiteral("Please enter a valid email address."));
        // A refused address leaves the list at two entries, eve and zed.
        QCOMPARE(page->List()->count(), 2);

        // Cancel forgets what the list showed.
        s.sheet->reject();
        // zed was only pending in the page; the contact list is changed by OK, not by Add.
        QCOMPARE(s.contacts.GetBlockList(), QStringList{QStringLiteral("eve@example.com")});
    }

    void numbersKeepTheSheetOpen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Please enter an integer.";
        QTest::newRow("out of range") << "70000" << "Please enter an integer between 1 and 65535.";
    }

    void numbersKeepTheSheetOpen()
    {
        QFETCH(QString, text);
        Sheet s;
        s.Open();
        auto* page = s.Page<CProxyPage>(PrefPage::Connection);
        // Turns the proxy on first, because the fields of an unused proxy are greyed and a greyed
        // field is not checked.
        page->UseProxyBox()->click();
        // setText bypasses a line edit's validator, so even text that could not be typed reaches
        // the check made by OK.
        page->ProxyPortEdit()->setText(text);
        // Leaves the page with the bad number, so that the refused OK has to bring it back and put
        // the focus in the field.
        s.sheet->ShowPage(PrefPage::General);
        QTEST(s.OkExpectingBox(), "message");
        QVERIFY(s.sheet->isVisible());
        // Still 0, so the dialog has not been accepted.
        QCOMPARE(s.sheet->result(), 0);
        QCOMPARE(s.sheet->Tabs()->currentWidget(), page);
        QCOMPARE(s.sheet->focusWidget(), page->ProxyPortEdit());
        QCOMPARE(s.settings.Get(SettingKey::UseProxy), 0); // nothing written yet
        // The refusal must come before any packet is built, or a later OK could send changes
        // twice.
        QVERIFY(s.sheet->TakePackets().empty());
        // Digits only: letters do not even get in.
        QTest::keyClicks(page->ProxyPortEdit(), QStringLiteral("8a0"));
        QVERIFY(!page->ProxyPortEdit()->text().contains(u'a'));
    }

    void changedAndDefaults()
    {
        Sheet s;
        // Makes the loaded value differ from the default of 0. Otherwise the test could not tell
        // "restore the default" from "restore what was loaded".
        s.session.m_prefs.Set(LongPref::ShowIp, 1);
        s.Open();
        auto* misc = s.Page<CMiscPage>(PrefPage::Misc);
        QVERIFY(s.sheet->DefaultsButton()->isEnabled());
        QVERIFY(!misc->IsChanged());
        QSignalSpy changed(misc, &CPrefPage::changed);
        misc->AskBeforeExitBox()->click();
        QVERIFY(misc->IsChanged());
        // A lower bound is enough: one click may be announced more than once.
        QVERIFY(changed.count() >= 1);
        s.sheet->DefaultsButton()->click();
        QVERIFY(!misc->ShowIpBox()->isChecked()); // the default, not what was loaded
        QVERIFY(misc->AskBeforeExitBox()->isChecked());
        // Changed is judged against the loaded values, and Show IP went from 1 to 0. On the
        // Connection page below, the defaults equal what was loaded, so the same button leaves
        // that page unchanged.
        QVERIFY(misc->IsChanged());

        s.Page<CUserPage>(PrefPage::User);
        QVERIFY(!s.sheet->DefaultsButton()->isEnabled()); // the user's details have none

        auto* connection = s.Page<CProxyPage>(PrefPage::Connection);
        connection->UsePublicBox()->click();
        s.sheet->DefaultsButton()->click();
        QVERIFY(connection->UsePublicBox()->isChecked());
        QVERIFY(!connection->ServerEdit()->isEnabled());
        QVERIFY(!connection->IsChanged());
    }

    void incomingKeepsAnUnknownPlacement()
    {
        Sheet s;
        // The buttons stand for 0 to 4, so 7 matches none. It must be kept as it is, not replaced
        // by some button's value when OK is clicked.
        s.session.m_prefs.Set(LongPref::NewMessageLocation, 7);
        s.Open();
        auto* page = s.Page<CIncomingPage>(PrefPage::Incoming);
        for (QRadioButton* button : page->PlacementButtons())
            QVERIFY(!button->isChecked());
        QCOMPARE(page->FontSizeLabel()->text(), QStringLiteral("Font Size: 12"));
        s.sheet->OkButton()->click();
        QCOMPARE(s.session.m_prefs.Get(LongPref::NewMessageLocation), 7);
        const PrefPackets packets = s.sheet->TakePackets();
        // Only pages that were loaded contribute. General gives its long and string lists, then
        // Incoming does the same, so index 2 is Incoming's long list.
        QCOMPARE(packets.size(), std::size_t(4)); // General's two, then these two
        QCOMPARE(PacketLine(*packets.at(2)),
                 QStringLiteral("NEWLONGPREFS SERVER Popup Messages 1 Close On Reply 1 "
                                "New Message Location 7 Message Font Size 12 Message Width 400"));
    }

    void genderNotSetStaysEmpty()
    {
        Sheet s;
        s.Open();
        auto* page = s.Page<CUserPage>(PrefPage::User);
        QCOMPARE(page->GenderBox()->currentText(), QStringLiteral("Not set"));
        // "Not set" is only a label: the value behind it is empty, and the label must not be
        // stored as a gender.
        QCOMPARE(page->Current().gender, QString());
        QCOMPARE(page->GenderBox()->count(), 3);
    }
};

// Starts a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestPrefSheet)
#include "tst_PrefSheet.moc"
