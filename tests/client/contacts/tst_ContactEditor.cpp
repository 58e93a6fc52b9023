// The contact list editor's working copy and its pending changes: what the five messages carry
// after a series of edits, what the model holds after OK, and the edits that are refused.

#include "ClientFakes.h"

#include "contacts/ContactList.h"
#include "contacts/editor/AddNamesList.h"
#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/EditorHost.h"

#include <QTest>

namespace {

// The list the editor opens on: Friends {bob, carol}, Work {bob, dan}.
void Fill(CContactList& list)
{
    list.SetState(2);
    for (const char* g : {"Friends", "Work"})
        list.AddGroup(QString::fromLatin1(g), true);
    list.AddContact(QStringLiteral("Friends"), QStringLiteral("bob@x.org"), QStringLiteral("Bob"));
    list.AddContact(QStringLiteral("Friends"), QStringLiteral("carol@x.org"),
                    QStringLiteral("Carol"));
    // Bob stands in both groups under different nicknames: a nickname belongs to the pair of group
    // and address, not to the address alone.
    list.AddContact(QStringLiteral("Work"), QStringLiteral("bob@x.org"), QStringLiteral("Bobby"));
    list.AddContact(QStringLiteral("Work"), QStringLiteral("dan@x.org"), QStringLiteral("Dan"));
}

// Runs edits written as "verb a|b|c", separated by ";", and fails on one that is refused.
void Run(CContactEditor& editor, const QString& script)
{
    for (QString step : script.split(u';', Qt::SkipEmptyParts)) {
        // Only the leading blanks go: a name may end in spaces.
        while (step.startsWith(u' '))
            step.remove(0, 1);
        const QString verb = step.section(u' ', 0, 0);
        // Exactly one blank after the verb is skipped and the rest belongs to the argument.
        // "addgroup" followed by three blanks thus adds a group named with two blanks. The list is
        // indexed without a check, so a script must give as many parts as its verb reads.
        const QStringList a = step.mid(verb.size() + 1).split(u'|');
        // An unknown verb leaves ok false and fails like a refused edit, so a typing mistake in a
        // script does not pass unnoticed.
        bool ok = false;
        if (verb == QLatin1String("addgroup"))
            ok = editor.AddGroup(a[0]);
        else if (verb == QLatin1String("delgroup"))
            ok = editor.DeleteGroup(a[0]);
        else if (verb == QLatin1String("addname"))
            ok = editor.AddName(a[0], a[1], a[2]);
        else if (verb == QLatin1String("delname"))
            ok = editor.DeleteName(a[0], a[1]);
        else if (verb == QLatin1String("renamegroup"))
            ok = editor.RenameGroup(a[0], a[1]).m_strLabel.has_value();
        else if (verb == QLatin1String("nick"))
            ok = editor.SetNickname(a[0], a[1], a[2]).m_strLabel.has_value();
        else if (verb == QLatin1String("move"))
            ok = editor.MoveName(a[0], a[1], a[2]);
        // QVERIFY2 returns from Run() alone. The caller has to look at currentTestFailed() itself
        // before it goes on.
        QVERIFY2(ok, qPrintable(step));
    }
}

// The model as "Group: nick email, ...; Group: ..." in its own order.
QString Describe(const CContactList& list)
{
    // A group without names still appears, as "Work: " with nothing after the colon, so an empty
    // group and a missing one can be told apart.
    QStringList groups;
    for (const auto& g : list.Groups()) {
        QStringList names;
        for (const auto& e : g->m_listEntries)
            names << e->m_strNickname + u' ' + e->m_strEmail;
        groups << g->m_strName + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return groups.join(QStringLiteral("; "));
}

// This is what Describe gives for the list right after Fill. It serves both as the state before OK
// and as the result of edits that cancel out.
const QString kUnchanged = QStringLiteral(
    "Friends: Bob bob@x.org, Carol carol@x.org; Work: Bobby bob@x.org, Dan dan@x.org");

// Name checks answered from a table of registered users; an address listed in m_cancel is
// cancelled by the user.
struct TableChecker : INameChecker
{
    NameCheckResult CheckName(const QString& email) override
    {
        // The address is noted before the answer is chosen, so a cancelled check is in the record
        // too.
        m_listAsked << email;
        // Interpret gets no answer at all here, which stands for a cancelled check. An
        // unregistered address is another case: it gets an answer with an empty status.
        if (m_cancel.contains(email))
            return NameCheck::Interpret(email, std::nullopt);
        NameCheckAnswer answer;
        answer.m_strStatus = m_registered.contains(email) ? QStringLiteral("FOUND") : QString();
        // For an address that is not in the table, value() returns an empty string, so the
        // nickname stays empty along with the status.
        answer.m_strNickname = m_registered.value(email);
        return NameCheck::Interpret(email, answer);
    }
    QHash<QString, QString> m_registered;
    QStringList m_cancel;
    QStringList m_listAsked;
};

struct ScriptedPrompts : IEditorPrompts
{
    bool AskYesNo(const QString& text, bool) override
    {
        m_listAsked << text;
        // An empty list means No. The order of the two conditions matters, because takeFirst()
        // must not be called on an empty list.
        return !m_answers.isEmpty() && m_answers.takeFirst();
    }
    // Messages go into the same record as questions, so an unexpected message makes a comparison
    // of the record fail.
    void ShowMessage(const QString& text) override { m_listAsked << text; }
    QList<bool> m_answers;
    QStringList m_listAsked;
};

} // namespace

class TestContactEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // initTestCase runs once before the other test functions, so the version is set before a
    // packet is built.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void commitSendsThePendingChanges_data();
    void commitSendsThePendingChanges();
    void workingCopyFollowsTheEdits();
    void refusedEditsChangeNothing();
    void addNamesChecksEachAddress();
    void foundUsersJoinOrUpdate();
    void autoScrollNearTheEdges();
};

void TestContactEditor::commitSendsThePendingChanges_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("model");

    // The five messages go out in this order at every OK, and one without content is sent as its
    // bare head. The rows below therefore always list five lines.
    const QString dg = QStringLiteral("DELETEGROUPS SERVER");
    const QString ag = QStringLiteral("ADDGROUPS SERVER");
    const QString dn = QStringLiteral("DELETENAMES SERVER");
    const QString an = QStringLiteral("ADDNAMES SERVER");
    const QString cn = QStringLiteral("CHANGENAMES SERVER");

    QTest::newRow("OK without changes") << "" << QStringList{dg, ag, dn, an, cn} << kUnchanged;
    QTest::newRow("name added, then deleted")
        << "addname Work|eve@x.org|Eve; delname Work|eve@x.org" << QStringList{dg, ag, dn, an, cn}
        << kUnchanged;
    // The name comes back with the same nickname, so the deletion and the addition cancel out and
    // neither is sent.
    QTest::newRow("name deleted, then added back")
        << "delname Work|dan@x.org; addname Work|dan@x.org|Dan" << QStringList{dg, ag, dn, an, cn}
        << kUnchanged;
    // An added name travels as address, nickname, group. In the model it takes its place by
    // nickname, so Eve comes after Dan.
    QTest::newRow("name added")
        << "addname Work|eve@x.org|Eve" << QStringList{dg, ag, dn, an + " eve@x.org Eve Work", cn}
        << "Friends: Bob bob@x.org, Carol carol@x.org; Work: Bobby bob@x.org, Dan dan@x.org, "
           "Eve eve@x.org";
    // A renamed group is sent as one group deleted and another added, and its names move the same
    // way. Bob was deleted before the rename and goes out under the old name Friends. Carol is
    // deleted from Friends and added to Pals with her nickname unchanged.
    QTest::newRow("group with one name renamed")
        << "delname Friends|bob@x.org; renamegroup Friends|Pals"
        << QStringList{dg + " Friends", ag + " Pals 1",
                       dn + " bob@x.org Friends carol@x.org Friends",
                       an + " carol@x.org Carol Pals", cn}
        << "Pals: Carol carol@x.org; Work: Bobby bob@x.org, Dan dan@x.org";
    // The second rename restores the original name, and nothing of the detour is left in the
    // messages, neither for the group nor for its names.
    QTest::newRow("group renamed and back") << "renamegroup Work|Job; renamegroup Job|Work"
                                            << QStringList{dg, ag, dn, an, cn} << kUnchanged;
    // A drag is a deletion from the old group and an addition to the new one. The nickname goes
    // along, and Carol is sorted in between Bobby and Dan.
    QTest::newRow("name dragged to another group")
        << "move carol@x.org|Friends|Work"
        << QStringList{dg, ag, dn + " carol@x.org Friends", an + " carol@x.org Carol Work", cn}
        << "Friends: Bob bob@x.org; Work: Bobby bob@x.org, Carol carol@x.org, Dan dan@x.org";
    // One pending change is kept for a name in a group, so the second nickname replaces the first
    // and a single entry is sent.
    QTest::newRow("nickname changed twice: the last one counts")
        << "nick Work|dan@x.org|  Daniel ; nick Work|dan@x.org|Danny"
        << QStringList{dg, ag, dn, an, cn + " dan@x.org Danny Work"}
        << "Friends: Bob bob@x.org, Carol carol@x.org; Work: Bobby bob@x.org, Danny dan@x.org";
    // The drag does not withdraw the earlier nickname change. It still goes out under Friends,
    // while the addition to Work already carries Caro.
    QTest::newRow("renamed, then dragged: added with the new nickname")
        << "nick Friends|carol@x.org|Caro; move carol@x.org|Friends|Work"
        << QStringList{dg, ag, dn + " carol@x.org Friends", an + " carol@x.org Caro Work",
                       cn + " carol@x.org Caro Friends"}
        << "Friends: Bob bob@x.org; Work: Bobby bob@x.org, Caro carol@x.org, Dan dan@x.org";
    // The names of a deleted group are listed one by one in DELETENAMES; deleting the group does
    // not stand in for them.
    QTest::newRow("group deleted with its names")
        << "delgroup Friends"
        << QStringList{dg + " Friends", ag, dn + " bob@x.org Friends carol@x.org Friends", an, cn}
        << "Work: Bobby bob@x.org, Dan dan@x.org";
    // Deleting and adding the group cancel out, so neither group message mentions Work. Its names
    // do not come back with it: their deletions are still sent and the model keeps an empty group.
    QTest::newRow("group deleted, then added again empty")
        << "delgroup Work; addgroup Work"
        << QStringList{dg, ag, dn + " bob@x.org Work dan@x.org Work", an, cn}
        << "Friends: Bob bob@x.org, Carol carol@x.org; Work: ";
    // The last step leaves a group name of two blanks. With the separators around it, four blanks
    // stand between the two digits in ADDGROUPS. In the model this group sorts before Family.
    QTest::newRow("new group with a name, a group of spaces")
        << "addgroup Family; addname Family|mum@x.org|Mum; addgroup   "
        << QStringList{dg, ag + " Family 1    1", dn, an + " mum@x.org Mum Family", cn}
        << "  : ; Family: Mum mum@x.org; Friends: Bob bob@x.org, Carol carol@x.org; Work: Bobby "
           "bob@x.org, Dan dan@x.org";
    // The group never existed outside the working copy, so deleting it also drops the pending
    // addition of its name and no deletion is sent for either.
    QTest::newRow("group added, then deleted")
        << "addgroup Family; addname Family|mum@x.org|Mum; delgroup Family"
        << QStringList{dg, ag, dn, an, cn} << kUnchanged;
}

void TestContactEditor::commitSendsThePendingChanges()
{
    QFETCH(QString, script);
    QFETCH(QStringList, sent);
    QFETCH(QString, model);
    CContactList list;
    Fill(list);
    // The editor works on snapshots of the groups, which is why the list can still be compared
    // with its first state after the script has run.
    CContactEditor editor(list.GetGroupSnapshots());
    Run(editor, script);
    // A refused step has already failed the test, and going on would only add misleading failures
    // from Commit.
    if (QTest::currentTestFailed())
        return;

    // The model changes only at OK.
    QCOMPARE(Describe(list), kUnchanged);
    QStringList lines;
    // Commit does two things in one call: it returns the packets and brings the list up to date.
    // The model is therefore compared after this loop and not before it.
    for (const auto& packet : editor.Commit(list))
        lines << PacketLine(*packet);
    QCOMPARE(lines, sent);
    QCOMPARE(Describe(list), model);
}

void TestContactEditor::workingCopyFollowsTheEdits()
{
    CContactList list;
    Fill(list);
    CContactEditor editor(list.GetGroupSnapshots());
    QCOMPARE(editor.GroupNames(), QStringList({"Friends", "Work"}));
    QVERIFY(editor.AddGroup(QStringLiteral("abc")));
    // The order ignores case. By plain character codes, "abc" would come after "Work".
    QCOMPARE(editor.GroupNames(), QStringList({"abc", "Friends", "Work"}));

    // A renamed group takes its names along and its place in the order.
    const auto renamed = editor.RenameGroup(QStringLiteral("Friends"), QStringLiteral(" Zoo "));
    // The blanks around the new label are cut off, and the result carries the label as it was
    // stored, so a caller can show "Zoo" instead of what was typed.
    QCOMPARE(renamed.m_strLabel, std::optional<QString>(QStringLiteral("Zoo")));
    QCOMPARE(editor.GroupNames(), QStringList({"abc", "Work", "Zoo"}));
    QVERIFY(!editor.FindGroup(QStringLiteral("Friends")));
    const EditorName* carol = editor.FindName(QStringLiteral("Zoo"), QStringLiteral("carol@x.org"));
    QVERIFY(carol);
    // Every name holds its own copy of the group name, so a rename has to update the names as well
    // as the group.
    QCOMPARE(carol->m_strGroup, QStringLiteral("Zoo"));

    QVERIFY(editor.MoveName(QStringLiteral("carol@x.org"), QStringLiteral("Zoo"),
                            QStringLiteral("abc")));
    QVERIFY(!editor.GroupHolds(QStringLiteral("Zoo"), QStringLiteral("carol@x.org")));
    // The name is looked up again in its new group. The move must bring the nickname along, though
    // the call passes only the address and the two groups.
    QCOMPARE(editor.FindName(QStringLiteral("abc"), QStringLiteral("carol@x.org"))->m_strNickname,
             QStringLiteral("Carol"));
    QVERIFY(editor.DeleteName(QStringLiteral("abc"), QStringLiteral("carol@x.org")));
    // Deleting the last name leaves the group in place, merely empty.
    QVERIFY(editor.FindGroup(QStringLiteral("abc"))->m_listNames.empty());
}

void TestContactEditor::refusedEditsChangeNothing()
{
    CContactList list;
    Fill(list);
    CContactEditor editor(list.GetGroupSnapshots());
    using Refusal = CContactEditor::RenameRefusal;

    QVERIFY(!editor.AddGroup(QStringLiteral("Work")));
    QVERIFY(editor.AddGroup(QStringLiteral("work"))); // another name: case counts
    // The extra group is taken out again, so its addition and deletion cancel out and the messages
    // at the end can be bare.
    QVERIFY(editor.DeleteGroup(QStringLiteral("work")));
    // A label edited down to white space keeps the old one.
    QCOMPARE(editor.RenameGroup(QStringLiteral("Work"), QStringLiteral("   ")).m_refusal,
             std::optional(Refusal::Empty));
    // A null string is refused in the same way as one made of white space.
    QCOMPARE(editor.SetNickname(QStringLiteral("Work"), QStringLiteral("dan@x.org"), QString())
                 .m_refusal,
             std::optional(Refusal::Empty));
    // Two groups of one name could not be told apart later.
    QCOMPARE(editor.RenameGroup(QStringLiteral("Work"), QStringLiteral("Friends")).m_refusal,
             std::optional(Refusal::Exists));
    // A drag onto the name's own group, or onto a group that has the address, moves nothing.
    QVERIFY(!editor.MoveName(QStringLiteral("bob@x.org"), QStringLiteral("Work"),
                             QStringLiteral("Friends")));
    // Source and target are the same group here. The call before it had different groups, but
    // Friends already holds Bob's address.
    QVERIFY(!editor.MoveName(QStringLiteral("dan@x.org"), QStringLiteral("Work"),
                             QStringLiteral("Work")));
    QVERIFY(!editor.AddName(QStringLiteral("Work"), QStringLiteral("dan@x.org"), QString()));
    // A name cannot be added to a group that does not exist, and the group is not created on the
    // way.
    QVERIFY(!editor.AddName(QStringLiteral("Nowhere"), QStringLiteral("eve@x.org"), QString()));

    QStringList lines;
    for (const auto& packet : editor.Commit(list))
        lines << PacketLine(*packet);
    // Five bare heads show that a refused edit leaves no pending change behind, which the return
    // values alone would not prove.
    QCOMPARE(lines, QStringList({"DELETEGROUPS SERVER", "ADDGROUPS SERVER", "DELETENAMES SERVER",
                                 "ADDNAMES SERVER", "CHANGENAMES SERVER"}));
    QCOMPARE(Describe(list), kUnchanged);
}

void TestContactEditor::addNamesChecksEachAddress()
{
    CContactList list;
    Fill(list);
    CContactEditor editor(list.GetGroupSnapshots());
    TableChecker checker;
    // Zoe is the one registered user. The other addresses that reach the checker get an empty
    // status, apart from the cancelled one.
    checker.m_registered.insert(QStringLiteral("zoe@x.org"), QStringLiteral("Zoe"));
    checker.m_cancel << QStringLiteral("late@x.org");
    CAddNamesList rows(editor, QStringLiteral("Work"));
    using Outcome = CAddNamesList::AddOutcome;

    QCOMPARE(rows.Add(QStringLiteral(" Zoe@X.org "), checker), Outcome::Added);
    // An address that is not registered is still added; it is merely listed by Unregistered() as
    // well.
    QCOMPARE(rows.Add(QStringLiteral("ann.lee@x.org"), checker), Outcome::Added);
    QCOMPARE(rows.Add(QStringLiteral("nobody"), checker), Outcome::Invalid);
    QCOMPARE(rows.Add(QStringLiteral("ZOE@x.org"), checker), Outcome::AlreadyEntered);
    QCOMPARE(rows.Add(QStringLiteral("dan@x.org"), checker), Outcome::AlreadyEntered);
    // This address passed the checks and was looked up, but a cancelled lookup leaves no row.
    QCOMPARE(rows.Add(QStringLiteral("late@x.org"), checker), Outcome::Cancelled);
    QCOMPARE(rows.Add(QStringLiteral("kim@x.org"), checker), Outcome::Added);
    // Only addresses that got past the checks were looked up, in lower case.
    QCOMPARE(checker.m_listAsked,
             QStringList({"zoe@x.org", "ann.lee@x.org", "late@x.org", "kim@x.org"}));
    // The rows are sorted by nickname without regard to case. Zoe's nickname comes from the
    // checker's answer; the two unregistered users get the part of their address before the @.
    QCOMPARE(rows.Rows(),
             QList<AddNamesRow>(
                 {{"ann.lee", "ann.lee@x.org"}, {"kim", "kim@x.org"}, {"Zoe", "zoe@x.org"}}));
    QCOMPARE(rows.Unregistered(), QStringList({"ann.lee@x.org", "kim@x.org"}));

    rows.SetNickname(QStringLiteral("kim@x.org"), QStringLiteral("  Aaron"));
    // The leading blanks are kept as part of the nickname, and the row moves to its new place at
    // the top.
    QCOMPARE(rows.Rows().first(), (AddNamesRow{"  Aaron", "kim@x.org"}));
    rows.Delete(QStringLiteral("ann.lee@x.org"));
    // Deleting a row also takes its address off the unregistered list.
    QCOMPARE(rows.Unregistered(), QStringList({"kim@x.org"}));

    // Done hands the rows to the editor and returns the address of the last one. Kim is now sorted
    // first as "  Aaron", which leaves Zoe at the end.
    QCOMPARE(rows.Done(editor), QStringLiteral("zoe@x.org"));
    QStringList lines;
    for (const auto& packet : editor.Commit(list))
        lines << PacketLine(*packet);
    // Index 3 is the ADDNAMES message. Three blanks follow the first address: one separator and
    // the two that belong to the nickname.
    QCOMPARE(lines[3], QStringLiteral("ADDNAMES SERVER kim@x.org   Aaron Work zoe@x.org Zoe Work"));
}

void TestContactEditor::foundUsersJoinOrUpdate()
{
    CContactList list;
    Fill(list);
    CContactEditor editor(list.GetGroupSnapshots());
    ScriptedPrompts prompts;
    // One answer for each question expected: yes for Dan, no for Bob. Eve is new to the group and
    // joins without a question.
    prompts.m_answers = {true, false};
    const QString last = editor.AddFound(
        QStringLiteral("Work"),
        {{"dan@x.org", "Daniel"}, {"eve@x.org", "Eve"}, {"bob@x.org", "Robert"}}, prompts);
    // The returned address is that of the last user found, even though the update for it was
    // turned down.
    QCOMPARE(last, QStringLiteral("bob@x.org"));
    // The question names the user by the nickname just found, Daniel or Robert, and not by the one
    // in the list.
    QCOMPARE(prompts.m_listAsked,
             QStringList({"The user Daniel (dan@x.org) is already in your Contact List.\r\n"
                          "Would you like to update their information?",
                          "The user Robert (bob@x.org) is already in your Contact List.\r\n"
                          "Would you like to update their information?"}));
    QStringList lines;
    for (const auto& packet : editor.Commit(list))
        lines << PacketLine(*packet);
    // A confirmed update becomes a nickname change, not an addition. Bob was declined and appears
    // in neither message.
    QCOMPARE(lines.mid(3), QStringList({"ADDNAMES SERVER eve@x.org Eve Work",
                                        "CHANGENAMES SERVER dan@x.org Daniel Work"}));
}

void TestContactEditor::autoScrollNearTheEdges()
{
    const int height = 200;
    // With a margin of m, positions 0 to m - 1 scroll up, m to 199 - m do nothing, and 200 - m to
    // 199 scroll down. Both sides of each border are checked, so the two zones must stay equally
    // wide.
    QCOMPARE(AutoScrollStep(0, height), -1);
    QCOMPARE(AutoScrollStep(kAutoScrollMargin - 1, height), -1);
    QCOMPARE(AutoScrollStep(kAutoScrollMargin, height), 0);
    QCOMPARE(AutoScrollStep(height - kAutoScrollMargin - 1, height), 0);
    QCOMPARE(AutoScrollStep(height - kAutoScrollMargin, height), 1);
    QCOMPARE(AutoScrollStep(height - 1, height), 1);
}

// No widget is created in these tests, so a QCoreApplication is enough and they can run without a
// display.
QTEST_GUILESS_MAIN(TestContactEditor)
#include "tst_ContactEditor.moc"
