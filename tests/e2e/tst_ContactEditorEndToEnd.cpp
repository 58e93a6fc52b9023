// The contact list editor and group exchange as two users drive the whole program against the
// real qvserverd: Ann adds Bob with the editor (his registered nickname comes with the name
// check, and he shows online once the batch is through), renames him and drags him into
// a group of her own, then sends that group to Bob; Bob accepts it under another name, and Ann gets
// the confirmation that names the group as she sent it.
//
// Ann's list on the server starts with Carol (who never signs on) in "Work".

#include "MainDlgFixture.h"
#include "ServerProcess.h"
#include "ServerTestClient.h"

#include "contacts/widgets/AddGroupDlg.h"
#include "contacts/widgets/AddNamesDlg.h"
#include "contacts/widgets/ContactEditTree.h"
#include "contacts/widgets/ContactListDlg.h"
#include "contacts/widgets/ReceiveGroupDlg.h"
#include "contacts/widgets/SelectGroupDlg.h"
#include "contacts/widgets/SendGroupDlg.h"
#include "contacts/widgets/SendGroupEditDlg.h"
#include "contacts/widgets/SortedListWidget.h"
#include "messaging/widgets/MessageDlg.h"
#include "session/SessionWnd.h"
#include "shell/widgets/StatusLine.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kAnn = QStringLiteral("ann@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kCarol = QStringLiteral("carol@example.org");
const QString kPassword = QStringLiteral("a pass word");
constexpr int kWaitMs = 30000;

QPushButton* ButtonNamed(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisible())
            return b;
    }
    return nullptr;
}

// A user of the whole program, signed on with the remembered password.
struct User
{
    explicit User(const QString& email) : m_strEmail(email) {}

    bool SignOn(const ServerProcess& server)
    {
        CSettingsStore& s = env.Settings();
        s.Set(SettingKey::UsePublic, 0);
        s.Set(SettingKey::DefaultServer, server.host());
        s.Set(SettingKey::DefaultServerPort, int(server.port()));
        s.Set(SettingKey::AutoLogon, 1);
        s.Set(SettingKey::AutoEmail, m_strEmail);
        env.m_keyring.m_secrets.insert(QLatin1String(CRememberedPassword::kName), kPassword);
        CMainDlg& main = env.Make();
        main.show();
        if (!main.Session().SignOn(1, QString()))
            return false;
        // The chain has run to its end when the status line shows the address.
        return QTest::qWaitFor([&] { return main.StatusLine()->Text() == m_strEmail; }, kWaitMs);
    }
    CMainDlg& Main() { return env.Main(); }
    CQuorvantisClient& Core() { return *env.m_pClient; }
    CContactList& Contacts() { return Core().Contacts(); }

    QString m_strEmail;
    MainDlgHarness env;
};

bool Register(const ServerProcess& server, const QString& email, const QString& nickname,
              const QList<std::pair<QString, QString>>& groupMembers = {})
{
    ServerTestClient client(email);
    if (!client.connectTo(server.port()) ||
        client.registerUser(nickname, kPassword) != QLatin1String("OK") ||
        !client.signOn(kPassword))
        return false;
    for (const auto& [group, member] : groupMembers) {
        client.send(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"),
                    {member, member.section(u'@', 0, 0), group});
        if (!client.waitFor(QStringLiteral("NEXTPREF")))
            return false;
    }
    return true;
}

// The first message window now open whose text is text.
CMessageDlg* MessageWindowWith(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<CMessageDlg*>(w);
        if (window && window->isVisible() && window->Data().m_body.m_strText == text)
            return window;
    }
    return nullptr;
}

} // namespace

class TestContactEditorEndToEnd : public QObject
{
    Q_OBJECT

private:
    ServerProcess m_server;

private slots:
    void initTestCase()
    {
        Packet::SetVersion(QStringLiteral("3.00"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // Ann keeps Carol, who never signs on, in "Work".
        QVERIFY(
            Register(m_server, kAnn, QStringLiteral("Ann"), {{QStringLiteral("Work"), kCarol}}));
        QVERIFY(Register(m_server, kBob, QStringLiteral("Bobby")));
    }

    void addRenameDragSendAccept()
    {
        User ann(kAnn);
        User bob(kBob);
        QVERIFY(bob.SignOn(m_server));
        QVERIFY(ann.SignOn(m_server));
        ann.Core().Session().SetPref(LongPref::PopupMessages, 1);
        QVERIFY(!ann.Contacts().FindContact(kBob, QString()));

        // Ann: the pane's Add opens the editor; Add names..., into Work, Bob's address typed
        // with capitals; the server gives his nickname.
        QString shownNickname;
        WhenModal<CContactListDlg>([&](CContactListDlg* editor) {
            editor->SelectItem(editor->GroupItem(QStringLiteral("Work")));
            WhenModal<CSelectGroupDlg>([&](CSelectGroupDlg* select) {
                WhenModal<CAddNamesDlg>([&](CAddNamesDlg* names) {
                    QTest::keyClicks(names->EmailEdit(), QStringLiteral("Bob@Example.org"));
                    names->AddButton()->click(); // waits for CHECKNAMERESULT
                    QCOMPARE(names->Rows()->topLevelItemCount(), 1);
                    shownNickname = names->Rows()->topLevelItem(0)->text(0);
                    names->DoneButton()->click();
                });
                ButtonNamed(select, QStringLiteral("Next"))->click();
            });
            editor->AddNamesButton()->click();

            // Renamed in place.
            QTreeWidgetItem* item = editor->NameItem(QStringLiteral("Work"), kBob);
            QVERIFY(item);
            editor->SelectItem(item);
            QTest::keyClick(editor->Tree(), Qt::Key_F2);
            auto* line = editor->Tree()->viewport()->findChild<QLineEdit*>();
            QVERIFY(line);
            line->setText(QStringLiteral(" Bob B "));
            QTest::keyClick(line, Qt::Key_Return);
            QTRY_COMPARE(item->text(0), QStringLiteral("Bob B"));

            // A new group, and Bob dragged from Work into it.
            WhenModal<CAddGroupDlg>([](CAddGroupDlg* group) {
                group->NameEdit()->setText(QStringLiteral("Friends"));
                group->accept();
            });
            editor->AddGroupButton()->click();
            std::unique_ptr<QMimeData> data(
                CContactEditTree::MakeDragData(kBob, QStringLiteral("Work")));
            const QPoint at = editor->Tree()
                                  ->visualItemRect(editor->GroupItem(QStringLiteral("Friends")))
                                  .center();
            QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(editor->Tree()->viewport(), &enter);
            QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(editor->Tree()->viewport(), &drop);
            QVERIFY(editor->NameItem(QStringLiteral("Friends"), kBob));

            ButtonNamed(editor, QStringLiteral("OK"))->click();
        });
        QPushButton* add = ButtonNamed(&ann.Main(), QStringLiteral("Add"));
        QVERIFY(add && add->isEnabled());
        add->click(); // returns when the batch is through

        QCOMPARE(shownNickname, QStringLiteral("Bobby"));
        QVERIFY(!ann.Contacts().FindContact(kBob, QStringLiteral("Work")));
        QCOMPARE(ann.Contacts().FindContact(kBob, QStringLiteral("Friends"))->m_strNickname,
                 QStringLiteral("Bob B"));
        // LOGGEDON after the batch shows him online.
        QTRY_VERIFY_WITH_TIMEOUT(
            ann.Contacts().FindContact(kBob, QStringLiteral("Friends"))->m_bOnline, kWaitMs);

        // Ann sends Friends to Bob, who takes it as "From Ann".
        bool asked = false;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text().startsWith(kAnn + QStringLiteral(" is sending you"));
            WhenModal<CReceiveGroupDlg>([&](CReceiveGroupDlg* receive) {
                receive->NameEdit()->setText(QStringLiteral("From Ann"));
                receive->OnOk();
            });
            box->button(QMessageBox::Yes)->click();
        });
        WhenModal<CSendGroupDlg>([&](CSendGroupDlg* send) {
            QCOMPARE(send->List()->count(), 1);
            send->List()->item(0)->setSelected(true);
            WhenModal<CSendGroupEditDlg>([](CSendGroupEditDlg* edit) { edit->OnOk(); });
            send->OnOk();
        });
        ann.Core().ContactCommands().RunGroupCommand(QStringLiteral("Friends"),
                                                     GroupCommand::SendGroup);

        QTRY_VERIFY_WITH_TIMEOUT(bob.Contacts().FindGroup(QStringLiteral("From Ann")), kWaitMs);
        QVERIFY(asked);
        QTRY_VERIFY_WITH_TIMEOUT(
            bob.Contacts().FindContact(kBob, QStringLiteral("From Ann")).has_value(), kWaitMs);
        // Ann hears of it under the name she sent.
        QTRY_VERIFY_WITH_TIMEOUT(MessageWindowWith(QStringLiteral(
                                     "Auto-Confirmation: I have added the \"Friends\" group.")),
                                 kWaitMs);

        // Both lists are on the server: Bob's new group, Ann's moved and renamed entry.
        ServerTestClient check(kAnn);
        QVERIFY(check.connectTo(m_server.port()));
        QVERIFY(check.signOn(kPassword));
        check.send(QStringLiteral("SERVER"), QStringLiteral("REQUESTGROUP"),
                   {QStringLiteral("Friends")});
        auto friends = check.waitFor(QStringLiteral("GROUP"));
        QVERIFY(friends);
        QCOMPARE(ServerTestClient::strings(*friends), QStringList({"Friends", kBob, "Bob B"}));
    }
};

QTEST_MAIN(TestContactEditorEndToEnd)
#include "tst_ContactEditorEndToEnd.moc"
