// The preferences' rules without a window: the pages shown, the NEWUSERINFO record of the two
// account pages, the preference lists, the block list's pending changes and their packets, the
// numeric fields and the small linking rules.

#include "ClientFakes.h"

#include "Packet.h"
#include "prefs/PrefsRules.h"

#include <QtTest>

using namespace PrefsRules;

// Lets a NumberField travel in a QVariant, which the data table in numbers_data needs for its
// column. The macro has to stand outside any namespace and ahead of that use.
Q_DECLARE_METATYPE(PrefsRules::NumberField)

namespace {

// Gives the type tag of each parameter in packet order. A printed packet line shows the number 33
// and the text "33" alike, so types need a check of their own.
QStringList Types(const Packet& p)
{
    QStringList types;
    for (int i = 0; i < p.ParamCount(); ++i)
        types << QString::fromLatin1(p.m_listParams[i].m_strType);
    return types;
}

// "+a" adds, "-a" deletes, applied in order to a list that starts with start.
CBlockListEdit Apply(const QStringList& start, const QStringList& steps)
{
    // The edit keeps start as its baseline, and pending changes are worked out against it.
    CBlockListEdit edit(start);
    for (const QString& step : steps) {
        // Anything that does not start with "+" is a deletion. The rest of the step is passed on
        // untouched, spaces included, so trimming is left to the class under test.
        if (step.startsWith(u'+'))
            edit.Add(step.mid(1));
        else
            edit.Delete(step.mid(1));
    }
    // The answers of Add and Delete are dropped here; blockListAnswersAndPackets checks them.
    return edit;
}

} // namespace

// Calls the rules directly with plain values, with no sheet, session or settings behind them.
// Functions ending in _data fill the table for the test of the same name, which then runs once a
// row.
class TestPrefsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void pagesFollowTheSignedOnState()
    {
        // The order is checked too, as it is the order of the tabs.
        QCOMPARE(SheetPages(false), (QList<PrefPage>{PrefPage::General, PrefPage::Connection}));
        QCOMPARE(SheetPages(true),
                 (QList<PrefPage>{PrefPage::General, PrefPage::Incoming, PrefPage::User,
                                  PrefPage::Personal, PrefPage::BlockList, PrefPage::Connection,
                                  PrefPage::Misc}));
    }

    void userPageKeepsThePersonalTexts()
    {
        // The fields are filled by position, in an order that differs from the packet's: town,
        // street and country come last here but sit at 4 to 6 in the packet.
        UserFields f{QStringLiteral("ann@example.com"), QStringLiteral("Ann"), QStringLiteral("A"),
                     QStringLiteral("B"), QStringLiteral("Female"), 33, QStringLiteral("http://a"),
                     QStringLiteral("Co"), QStringLiteral("Town"), QStringLiteral("St"),
                     QStringLiteral("Land")};
        const auto p = NewUserInfo::FromUserPage(f).MakePacket();
        // The away message (2), personal message (3) and comment (8) belong to the Personal page.
        // They go out as "<no change>", so saving the User page cannot wipe them.
        QCOMPARE(PacketLine(*p),
                 QStringLiteral("NEWUSERINFO SERVER ann@example.com Ann <no change> <no change> "
                                "Town St Land 33 <no change> A B http://a Co Female"));
        QCOMPARE(Types(*p).count(QStringLiteral("long")), 1);
        // Counting from 0, index 7 is the age, 33. It is the only parameter sent as a number.
        QCOMPARE(Types(*p).indexOf(QStringLiteral("long")), 7);
    }

    void personalPageSendsMinusOneAndTenNoChanges()
    {
        // The arguments are personal message, comment and away message, while the packet holds
        // them at 3, 8 and 2. Three different texts make a mix-up visible.
        const auto p = NewUserInfo::FromPersonalPage(
                           {QStringLiteral("hi all"), QStringLiteral("a\nb"), QStringLiteral("out")})
                           .MakePacket();
        QCOMPARE(p->ParamCount(), 14);
        // The age is a number and cannot carry the "<no change>" text, so -1 says the same.
        QCOMPARE(p->GetLongAtIndex(7), -1);
        QStringList strings;
        for (int i = 0; i < 14; ++i) {
            // Skipping the age leaves 13 strings. Three are the page's own texts, hence the 10
            // placeholders expected below.
            if (i != 7)
                strings << p->GetStringAtIndex(i);
        }
        QCOMPARE(strings.count(QStringLiteral("<no change>")), 10);
        QCOMPARE(p->GetStringAtIndex(2), QStringLiteral("out"));    // away message
        QCOMPARE(p->GetStringAtIndex(3), QStringLiteral("hi all")); // personal message
        // The line break inside the comment has to survive.
        QCOMPARE(p->GetStringAtIndex(8), QStringLiteral("a\nb"));   // comment
    }

    void preferenceListsTravelInTheirOrder()
    {
        IncomingValues in;
        // Only three fields are set; the others keep their defaults, which is where the 1, 12 and
        // 400 in the expected line come from.
        in.popupMessages = false;
        in.location = 4;
        in.font = QStringLiteral("Serif");
        QCOMPARE(PacketLine(*MakeLongPrefs(IncomingLongPairs(in))),
                 QStringLiteral("NEWLONGPREFS SERVER Popup Messages 0 Close On Reply 1 "
                                "New Message Location 4 Message Font Size 12 Message Width 400"));
        // The font name is text, so it travels in a packet of its own beside the numeric list.
        QCOMPARE(PacketLine(*MakeStringPrefs(IncomingStringPairs(in))),
                 QStringLiteral("NEWSTRINGPREFS SERVER Message Font Serif"));
        GeneralValues general;
        general.fontSize = 9;
        general.alwaysOnTop = true;
        general.idleTimeout = 20;
        QCOMPARE(PacketLine(*MakeLongPrefs(GeneralLongPairs(general))),
                 QStringLiteral("NEWLONGPREFS SERVER MainWnd Font Size 9 AlwaysOnTop 1 "
                                "Idle Timeout 20"));
        // The five flags are given by position and come out in the same order: the first, false,
        // becomes "Show In Who Online 0", the second "Show IP 1".
        QCOMPARE(PacketLine(*MakeLongPrefs(MiscLongPairs({false, true, true, false, false}))),
                 QStringLiteral("NEWLONGPREFS SERVER Show In Who Online 0 Show IP 1 "
                                "Always Accept Chat 1 Ask To Save Conf 0 Ask Before Exit 0"));
    }

    void blockListPendingChanges_data()
    {
        // start and steps are fed to Apply; the other three columns are the list shown afterwards
        // and the additions and deletions still to be sent.
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<QStringList>("deletes");
        const QString eve = QStringLiteral("eve@x.org");
        const QString mal = QStringLiteral("mal@x.org");
        QTest::newRow("add then delete") << QStringList{eve} << QStringList{"+" + mal, "-" + mal}
                                         << QStringList{eve} << QStringList{} << QStringList{};
        QTest::newRow("delete then add") << QStringList{eve} << QStringList{"-" + eve, "+" + eve}
                                         << QStringList{eve} << QStringList{} << QStringList{};
        QTest::newRow("add one") << QStringList{eve} << QStringList{"+" + mal}
                                 << QStringList{eve, mal} << QStringList{mal} << QStringList{};
        // Addresses are compared without regard to case, so this one is already listed and nothing
        // becomes pending.
        QTest::newRow("listed, any case") << QStringList{eve} << QStringList{"+EVE@X.org"}
                                          << QStringList{eve} << QStringList{} << QStringList{};
        QTest::newRow("delete any case records the listed text")
            << QStringList{eve} << QStringList{"-Eve@X.ORG"} << QStringList{} << QStringList{}
            << QStringList{eve};
        QTest::newRow("delete what is not listed") << QStringList{eve} << QStringList{"-" + mal}
                                                   << QStringList{eve} << QStringList{}
                                                   << QStringList{};
        QTest::newRow("no @") << QStringList{} << QStringList{"+eve"} << QStringList{}
                              << QStringList{} << QStringList{};
        // Sorting ignores case as well: Bob lands between al and zed, while a plain character sort
        // would put the capital B first.
        QTest::newRow("sorted as the list box, spaces trimmed")
            << QStringList{QStringLiteral("zed@x"), QStringLiteral("Bob@x")}
            << QStringList{QStringLiteral("+ al@x ")}
            << QStringList{QStringLiteral("al@x"), QStringLiteral("Bob@x"), QStringLiteral("zed@x")}
            << QStringList{QStringLiteral("al@x")} << QStringList{};
    }

    void blockListPendingChanges()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, steps);
        const CBlockListEdit edit = Apply(start, steps);
        QTEST(edit.Entries(), "entries");
        QTEST(edit.PendingAdds(), "adds");
        QTEST(edit.PendingDeletes(), "deletes");
        // The flag has to agree with the two pending lists for every row, including those where
        // the steps cancel out.
        QCOMPARE(edit.IsChanged(), !edit.PendingAdds().isEmpty() || !edit.PendingDeletes().isEmpty());
    }

    void blockListAnswersAndPackets()
    {
        // The calls build on each other: the refused additions leave no trace, so only mal is
        // pending to add and eve to delete when the packets are made.
        CBlockListEdit edit({QStringLiteral("eve@x.org")});
        QCOMPARE(edit.Add(QStringLiteral("nobody")), CBlockListEdit::AddResult::NotAnAddress);
        QCOMPARE(edit.Add(QStringLiteral("Eve@x.org")), CBlockListEdit::AddResult::AlreadyListed);
        QCOMPARE(edit.Add(QStringLiteral("mal@x.org")), CBlockListEdit::AddResult::Added);
        QVERIFY(edit.Delete(QStringLiteral("eve@x.org")));
        // The second deletion finds nothing, because the first one already took eve off the list.
        QVERIFY(!edit.Delete(QStringLiteral("eve@x.org")));
        QCOMPARE(PacketLine(*edit.MakeDeleteBlocked()),
                 QStringLiteral("DELETEBLOCKED SERVER eve@x.org"));
        QCOMPARE(PacketLine(*edit.MakeAddBlocked()), QStringLiteral("ADDBLOCKED SERVER mal@x.org"));
        // Both are built even when they carry nothing.
        const CBlockListEdit untouched;
        QCOMPARE(untouched.MakeDeleteBlocked()->ParamCount(), 0);
        QCOMPARE(untouched.MakeAddBlocked()->ParamCount(), 0);
    }

    void numbers_data()
    {
        QTest::addColumn<NumberField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::addColumn<QString>("message");
        const QString integer = QStringLiteral("Please enter an integer.");
        QTest::newRow("port") << NumberField::ServerPort << "1111" << 1111 << "";
        // Spaces around the number are ignored, so " 8080 " gives 8080.
        QTest::newRow("spaces around") << NumberField::ProxyPort << " 8080 " << 8080 << "";
        QTest::newRow("empty") << NumberField::ProxyPort << "" << -1 << integer;
        QTest::newRow("letters") << NumberField::IdleTimeout << "5a" << -1 << integer;
        QTest::newRow("fraction") << NumberField::IdleTimeout << "2.5" << -1 << integer;
        // Too big for an int but still a whole number, so the message is the one about the range
        // and not "Please enter an integer."
        QTest::newRow("beyond 32 bits") << NumberField::Age << "99999999999" << -1
                                        << "Please enter an integer between 0 and 150.";
        QTest::newRow("port 0") << NumberField::ServerPort << "0" << -1
                                << "Please enter an integer between 1 and 65535.";
        QTest::newRow("port too high") << NumberField::ProxyPort << "65536" << -1
                                       << "Please enter an integer between 1 and 65535.";
        QTest::newRow("no keep-alive of 0 s") << NumberField::ProxyTimeout << "0" << -1
                                              << "Please enter an integer between 1 and 86400.";
        // Zero is a valid idle timeout, unlike a port or a proxy timeout, whose ranges start at 1.
        QTest::newRow("idle 0 minutes") << NumberField::IdleTimeout << "0" << 0 << "";
        QTest::newRow("width") << NumberField::MessageWidth << "400" << 400 << "";
    }

    void numbers()
    {
        QFETCH(NumberField, field);
        QFETCH(QString, text);
        QFETCH(int, value);
        const NumberCheck check = CheckNumber(field, text);
        // A refused number has no value and turns into -1 here, which none of the accepted rows
        // expects.
        QCOMPARE(check.value.value_or(-1), value);
        QTEST(check.message, "message");
    }

    void loginBoxesAreLinked_data()
    {
        // save and autoLogon are the boxes just after the click and before the rule is applied;
        // clickedSave tells which one was clicked.
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("autoLogon");
        QTest::addColumn<bool>("clickedSave");
        QTest::addColumn<bool>("saveAfter");
        QTest::addColumn<bool>("autoAfter");
        QTest::newRow("clearing Save Password clears Auto logon") << false << true << true
                                                                  << false << false;
        // Same boxes as in the row above, off and on, but the other one was clicked. The states
        // alone cannot decide the outcome, so the rule has to be told which box changed.
        QTest::newRow("checking Auto logon checks Save Password") << false << true << false
                                                                  << true << true;
        QTest::newRow("checking Save Password leaves Auto logon") << true << false << true
                                                                  << true << false;
        QTest::newRow("clearing Auto logon leaves Save Password") << true << false << false
                                                                  << true << false;
    }

    void loginBoxesAreLinked()
    {
        QFETCH(bool, save);
        QFETCH(bool, autoLogon);
        QFETCH(bool, clickedSave);
        const LoginBoxes after = LinkLoginBoxes(
            {save, autoLogon}, clickedSave ? LoginBox::SavePassword : LoginBox::AutoLogon);
        QTEST(after.savePassword, "saveAfter");
        QTEST(after.autoLogon, "autoAfter");
    }

    void genderChoices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("entries");
        QTest::newRow("none: Not set, not the first choice") << "" << "" << 3;
        QTest::newRow("exact") << "Male" << "Male" << 3;
        // The match ignores case and selects the list's own spelling, "Female".
        QTest::newRow("any case") << "female" << "Female" << 3;
        QTest::newRow("prefix") << "M" << "Male" << 3;
        // A stored text that matches no choice gets an entry of its own, hence 4 instead of 3, so
        // that saving the page does not lose it.
        QTest::newRow("other text is kept") << "Other" << "Other" << 4;
    }

    void genderChoices()
    {
        QFETCH(QString, stored);
        const GenderChoices choices = MakeGenderChoices(stored);
        // The empty value comes first for any stored text, so the user can always go back to
        // having no gender set.
        QCOMPARE(choices.values.first(), QString());
        QTEST(choices.values.at(choices.index), "selected");
        QTEST(int(choices.values.size()), "entries");
    }

    void smallRules()
    {
        // Buttons in their order on the page and the values they stand for.
        QCOMPARE(LocationButtonValues(), (QList<qint32>{1, 3, 0, 2, 4}));
        // The button's position is looked up by value: 0 stands third in 1, 3, 0, 2, 4, so its
        // index is 2.
        QCOMPARE(LocationButtonIndex(0), 2); // "Center"
        // Values without a button give -1, which means that no button is to be checked.
        QCOMPARE(LocationButtonIndex(5), -1);
        QCOMPARE(LocationButtonIndex(-1), -1);
        // The fraction is cut off and not rounded: 10.9 gives 10, not 11.
        QCOMPARE(WholePoints(10.9), 10);
        QCOMPARE(WholePoints(12.0), 12);

        ConnectionValues c;
        c.proxy = QStringLiteral("proxy.lan");
        c.proxyPort = 3128;
        // A proxy is used only when it is switched on and has a host. The checks below add the
        // switch, which yields proxy.lan with 3128, and then clear the host, which yields the
        // empty proxy again.
        QCOMPARE(MakeAdvertisingProxy(c), AdvertisingProxy{}); // a host, but no proxy in use
        c.useProxy = true;
        QCOMPARE(MakeAdvertisingProxy(c), (AdvertisingProxy{QStringLiteral("proxy.lan"), 3128}));
        c.proxy.clear();
        QCOMPARE(MakeAdvertisingProxy(c), AdvertisingProxy{});
        QVERIFY(c.ServerFieldsEnabled() == !c.usePublic);
    }
};

// No widget is created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPrefsRules)
#include "tst_PrefsRules.moc"
