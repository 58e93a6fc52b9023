// Two users against the real qvserverd, each with a contact list pane over a real session: the
// other's row changes as the other signs on, goes away and comes back, is blocked and signs
// off; the row's tooltip is the address; "View Info" shows the other's profile.

#include "ContactFixtures.h"
#include "ServerProcess.h"
#include "ServerTestClient.h"
#include "SessionFixture.h"

#include "Packet.h"
#include "contacts/widgets/ContactListCtrl.h"
#include "contacts/widgets/UserInfoDlg.h"

#include <QtTest>

using namespace ContactListLayout;

namespace {

const QString kPassword = QStringLiteral("s3cret pass");
constexpr int kLongWaitMs = 30000;

// "View Info" opens the user information window over the pane, as the program does.
class InfoOpeningUi : public RecordingCommandUi
{
public:
    InfoOpeningUi(ISessionLink& session, QWidget*& owner) : m_session(session), m_owner(owner) {}
    void ViewInfo(const QString& email, const QString& nickname) override
    {
        auto* dlg = new CUserInfoDlg(email, nickname, m_session, m_browser, m_owner);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->show();
    }

private:
    ISessionLink& m_session;
    QWidget*& m_owner;
    RecordingBrowser m_browser;
};

struct User
{
    explicit User(const QString& address) : email(address), h(SessionHarness::ManualTimings())
    {
        pane = std::make_unique<CContactListCtrl>(&h.m_contacts, &commands);
        owner = pane.get();
        // Side by side, as on a desktop: the pointer over one pane is not over the other.
        static int s_nLeft = 0;
        pane->setGeometry(s_nLeft, 0, 240, 400);
        s_nLeft += 300;
        pane->show();
    }
    const ContactEntry* Row(const QString& other, bool offlineGroup = false) const
    {
        for (const ContactEntry* e : h.m_contacts.EntriesOf(other)) {
            if (e->m_pGroup->m_bOfflineGroup == offlineGroup)
                return e;
        }
        return nullptr;
    }
    // The row as the pane shows it: in view, and in which font.
    bool Shows(const QString& other, bool offlineGroup, ListFont font) const
    {
        const ContactEntry* e = Row(other, offlineGroup);
        return e && !pane->RowRect(e).isEmpty() && RowFont(*e) == font;
    }

    QString email;
    SessionHarness h;
    QWidget* owner = nullptr;
    InfoOpeningUi ui{h.Session(), owner};
    RecordingBrowser browser;
    CContactCommands commands{h.m_contacts, h.Session(), ui, browser};
    std::unique_ptr<CContactListCtrl> pane;
};

bool Prepare(const ServerProcess& server, const QString& owner, const QString& contact)
{
    return RegisterWithContact(server.port(), owner, kPassword, contact);
}

} // namespace

class TestContactListEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Packet::SetVersion(QStringLiteral("3.00"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void rowsFollowTheOtherUser()
    {
        const QString annEmail = QStringLiteral("ann@example.org");
        const QString bobEmail = QStringLiteral("bob@example.org");
        QVERIFY(Prepare(m_server, annEmail, bobEmail));
        QVERIFY(Prepare(m_server, bobEmail, annEmail));
        User ann(annEmail);
        User bob(bobEmail);
        ann.h.UseServer(m_server.host(), m_server.port(), annEmail, kPassword);
        bob.h.UseServer(m_server.host(), m_server.port(), bobEmail, kPassword);

        QVERIFY(ann.h.Session().SignOn(1, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(ann.Shows(bobEmail, true, ListFont::Normal), kLongWaitMs);
        QVERIFY(!ann.Shows(bobEmail, false, ListFont::Normal));

        QVERIFY(bob.h.Session().SignOn(1, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(ann.Shows(bobEmail, false, ListFont::Normal), kLongWaitMs);
        QVERIFY(ann.pane->RowRect(ann.Row(bobEmail, true)).isEmpty()); // left Offline Users
        QTRY_VERIFY_WITH_TIMEOUT(bob.Shows(annEmail, false, ListFont::Normal), kLongWaitMs);

        bob.h.Session().OnStatusEntryChosen(StatusEntry::Away);
        QTRY_VERIFY_WITH_TIMEOUT(ann.Shows(bobEmail, false, ListFont::ItalicUnderline),
                                 kLongWaitMs);
        bob.h.Session().OnStatusEntryChosen(StatusEntry::Back);
        QTRY_VERIFY_WITH_TIMEOUT(ann.Shows(bobEmail, false, ListFont::Normal), kLongWaitMs);

        // The tooltip of bob's row is bob's address.
        const QRect row = ann.pane->RowRect(ann.Row(bobEmail));
        QTest::mouseMove(ann.pane.get(), QPoint(row.x() + kNameLeft + 8, row.center().y()));
        QTRY_VERIFY_WITH_TIMEOUT(ann.pane->TipWindow()->isVisible(), kLongWaitMs);
        QCOMPARE(ann.pane->TipWindow()->Text(), bobEmail);

        // View Info asks the server and shows bob's profile.
        ann.pane->Commands().RunRowCommand(ContactRef::Of(*ann.Row(bobEmail)),
                                           RowCommand::ViewInfo);
        auto* info = ann.pane->findChild<CUserInfoDlg*>();
        QVERIFY(info);
        QTRY_VERIFY_WITH_TIMEOUT(info->IsLoaded(), kLongWaitMs);
        QCOMPARE(info->FieldText(CUserInfoDlg::Field::Email), bobEmail);
        QCOMPARE(info->FieldText(CUserInfoDlg::Field::Nickname), QStringLiteral("bob"));
        QVERIFY(info->FieldText(CUserInfoDlg::Field::NetworkStatus)
                    .startsWith(QStringLiteral("Currently logged on since ")));
        info->close();

        // Blocked through the row's menu command: struck out at once.
        ann.pane->Commands().RunRowCommand(ContactRef::Of(*ann.Row(bobEmail)), RowCommand::Block);
        QVERIFY(ann.Shows(bobEmail, false, ListFont::Strike));
        ann.pane->Commands().RunRowCommand(ContactRef::Of(*ann.Row(bobEmail)), RowCommand::Block);
        QVERIFY(!ann.h.m_contacts.IsBlocked(bobEmail));

        bob.h.Session().LogOff();
        QTRY_VERIFY_WITH_TIMEOUT(ann.Shows(bobEmail, true, ListFont::Normal), kLongWaitMs);
        QVERIFY(ann.pane->RowRect(ann.Row(bobEmail)).isEmpty());
    }

private:
    ServerProcess m_server;
};

QTEST_MAIN(TestContactListEndToEnd)
#include "tst_ContactListEndToEnd.moc"
