// The contact list pane's rules without drawing: placement of groups and rows, the scroll
// range, fonts, colours, hit areas, tooltip placement and the pane's texts.

#include "contacts/ContactList.h"
#include "contacts/ContactListLayout.h"

#include <QTest>

using namespace ContactListLayout;

namespace {

// Row height used in every layout case here. Many expected values are plain pixel numbers worked
// out from it, such as a1@20 or a client cut at 138, so changing it means recomputing those by
// hand.
constexpr int kRow = 20;

// Makes an entry with a fixed address and leaves its group as constructed. The address matters in
// drops(), where passing "p@x" as the user's own address turns the entry into the user.
ContactEntry MakeEntry(bool shown, bool away = false, bool blocked = false)
{
    ContactEntry e;
    e.m_strEmail = "p@x";
    e.m_bShown = shown;
    e.m_bAway = away;
    e.m_bBlocked = blocked;
    return e;
}

// The scroll bar width of 15 is what turns a 200 wide client into the 185 wide list expected
// wherever a bar is shown. The scroll value is only a request; Compute brings it into range.
Metrics MakeMetrics(int width, int height, int scroll = 0)
{
    Metrics m;
    m.m_nRowHeight = kRow;
    m.m_sizeClient = QSize(width, height);
    m.m_nScrollBarWidth = 15;
    m.m_nRequestedScroll = scroll;
    return m;
}

// Groups "A" (expanded: a1, a2 online, a3 offline), "B" (collapsed: b1 online, b2 offline),
// "C" (expanded, empty). Offline Users then lists a3 and b2.
void Populate(CContactList& list)
{
    list.AddGroup("A", true);
    list.AddGroup("B", false);
    list.AddGroup("C", true);
    list.AddContact("A", "a1@x", "a1");
    list.AddContact("A", "a2@x", "a2");
    list.AddContact("A", "a3@x", "a3");
    list.AddContact("B", "b1@x", "b1");
    list.AddContact("B", "b2@x", "b2");
    // Contacts start offline, so a3 and b2 stay that way by being left out of this loop. The false
    // does not mean offline: a1 and a2 come out as ordinary rows of group A afterwards.
    for (const char* email : {"a1@x", "a2@x", "b1@x"})
        list.SetContactOnline(email, false);
}

// "name:y+height[rows at y...]" for each placed group.
QStringList Describe(const Layout& layout)
{
    // Flattens a layout into strings so that one comparison covers order, position, height and
    // rows. The group's y is in pane coordinates but a row's y counts from the top of its group:
    // a3 reads a3@20 although its group starts at 100. The height is the visible one, after any
    // cut at the bottom band, while the rows are listed even where they are cut off.
    QStringList out;
    for (const GroupPlacement& g : layout.m_listGroups) {
        QStringList rows;
        for (const RowPlacement& r : g.m_listRows)
            rows << QString("%1@%2").arg(r.m_pEntry->m_strNickname).arg(r.m_nY);
        out << QString("%1:%2+%3[%4]")
                   .arg(g.m_pGroup->m_strName)
                   .arg(g.m_rect.y())
                   .arg(g.m_rect.height())
                   .arg(rows.join(u' '));
    }
    return out;
}

} // namespace

// Each slot builds its own list or entry, calls the pure layout functions and compares the results
// with numbers worked out by hand, so the slots share no state and can run in any order. The slots
// that go through Compute check how the parts add up; the later ones check single rules for fonts,
// colours, hit areas and rectangles.
class TestContactListLayout : public QObject
{
    Q_OBJECT
private slots:
    void signedOffAndSigningOn();
    void populated();
    void showOffline();
    void cutAtBottomBandAndScrolled();
    void offlineGroupScrolls();
    // Qt Test pairs the slots by name: scrollSteps runs once for each row that scrollSteps_data
    // adds. Renaming one without the other breaks the pairing.
    void scrollSteps_data();
    void scrollSteps();
    void fonts_data();
    void fonts();
    void colours_data();
    void colours();
    void rowHeightAndFontStyles();
    void background();
    void hitAreas_data();
    void hitAreas();
    void tooltipPosition_data();
    void tooltipPosition();
    void tooltipRules();
    void bottomControls();
    void texts();
    void drops();
};

void TestContactListLayout::signedOffAndSigningOn()
{
    CContactList list;
    Layout l = Compute(list, MakeMetrics(200, 400));
    // Without a sign-on the content is a single row, the prompt. With the 62 pixel bottom band
    // that makes 82, well within 400, so there is no bar and the list keeps the full width.
    QCOMPARE(l.m_nContentHeight, kRow);
    QVERIFY(l.m_bShowPrompt);
    QVERIFY(!l.m_bShowControls);
    QVERIFY(!l.m_bScrollBar);
    QVERIFY(l.m_listGroups.isEmpty());
    QCOMPARE(l.m_nWidth, 200);

    // Too short even for the prompt and the band: the bar shows and narrows the list.
    l = Compute(list, MakeMetrics(200, 70, 50));
    QVERIFY(l.m_bScrollBar);
    // The range is content plus band less client height, 20 + 62 - 70 = 12. The requested position
    // of 50 is beyond that and is pulled back to 12.
    QCOMPARE(l.m_nScrollMaximum, kRow + 62 - 70);
    QCOMPARE(l.m_nScrollPage, 70);
    QCOMPARE(l.m_nScrollPos, kRow + 62 - 70);
    QCOMPARE(l.m_nWidth, 185);

    // Once the state is set the prompt gives way to the bottom controls. With no groups in the
    // list nothing is placed, not even an empty Offline Users group.
    list.SetState(1);
    l = Compute(list, MakeMetrics(200, 400));
    QVERIFY(!l.m_bShowPrompt);
    QVERIFY(l.m_bShowControls);
    QVERIFY(l.m_listGroups.isEmpty());
    QVERIFY(!l.m_bOfflineGroupShown);
}

void TestContactListLayout::populated()
{
    CContactList list;
    Populate(list);
    const Layout l = Compute(list, MakeMetrics(200, 400, 30));
    // A: header + 2 rows; B: collapsed; C: header only; Offline Users: header + a3, b2.
    QCOMPARE(l.m_nContentHeight, 3 * kRow + kRow + kRow + 3 * kRow);
    // The content is 160 and the band 62, together 222 of 400, so everything fits and the
    // requested scroll of 30 falls back to 0.
    QVERIFY(!l.m_bScrollBar);
    QCOMPARE(l.m_nScrollPos, 0);
    QVERIFY(l.m_bOfflineGroupShown);
    // b2 is listed under Offline Users although its own group B is collapsed, while b1, who is
    // online, has no row at all. Collapsing a group hides just the rows placed in that group.
    QCOMPARE(Describe(l), (QStringList{"A:0+60[a1@20 a2@40]", "B:60+20[]", "C:80+20[]",
                                       "Offline Users:100+60[a3@20 b2@40]"}));
    QVERIFY(l.m_listGroups.last().m_pGroup->m_bOfflineGroup);
    QCOMPARE(l.m_listGroups[0].m_rect.width(), 200);
}

void TestContactListLayout::showOffline()
{
    CContactList list;
    Populate(list);
    list.ToggleShowOffline();
    Layout l = Compute(list, MakeMetrics(200, 400));
    QVERIFY(!l.m_bOfflineGroupShown);
    // With offline contacts shown in place, a3 moves back into A, and the Offline Users group is
    // dropped so that nobody is listed twice. b2 has no row now, because B is collapsed.
    QCOMPARE(Describe(l), (QStringList{"A:0+80[a1@20 a2@40 a3@60]", "B:80+20[]", "C:100+20[]"}));
    QCOMPARE(l.m_nContentHeight, 6 * kRow);

    // Pressing again restores the earlier picture.
    list.ToggleShowOffline();
    l = Compute(list, MakeMetrics(200, 400));
    QCOMPARE(Describe(l).size(), 4);
    QCOMPARE(Describe(l)[0], QString("A:0+60[a1@20 a2@40]"));
}

void TestContactListLayout::cutAtBottomBandAndScrolled()
{
    CContactList list;
    list.AddGroup("G", true);
    for (int i = 0; i < 10; ++i) {
        const QString email = QString("u%1@x").arg(i);
        list.AddContact("G", email, QString("n%1").arg(i));
        list.SetContactOnline(email, false);
    }
    // G is 11 rows (220 px), Offline Users 1 row; client 200 high: band top at 138.
    Layout l = Compute(list, MakeMetrics(200, 200));
    QCOMPARE(l.m_nContentHeight, 240);
    QVERIFY(l.m_bScrollBar);
    // 240 + 62 - 200 gives a range of 102. Since a bar is needed, each group is also 15 pixels
    // narrower.
    QCOMPARE(l.m_nScrollMaximum, 240 + 62 - 200);
    QCOMPARE(l.m_nWidth, 185);
    QCOMPARE(l.m_listGroups[0].m_rect, QRect(0, 0, 185, 138));
    // The rectangle is clipped to the band, 138 of 220 pixels, but the full height is kept. The
    // second group would start at 220, below the band, so it is left with no height but stays in
    // the list.
    QCOMPARE(l.m_listGroups[0].m_nFullHeight, 220);
    QCOMPARE(l.m_listGroups[1].m_rect.height(), 0); // below the band

    // Scrolled to the end, the cut rows and the Offline Users group come into view.
    l = Compute(list, MakeMetrics(200, 200, 1000));
    // The request of 1000 is limited to 102. G then runs from -102 to 118 and needs no cut, and
    // Offline Users takes the last 20 pixels down to the band at 138.
    QCOMPARE(l.m_nScrollPos, 102);
    QCOMPARE(l.m_listGroups[0].m_rect, QRect(0, -102, 185, 220));
    QCOMPARE(l.m_listGroups[1].m_rect, QRect(0, 118, 185, 20));
    // QRect::bottom() is y + height - 1, here 137, hence the added 1 to reach the band's top edge.
    QCOMPARE(l.m_listGroups[1].m_rect.bottom() + 1, 200 - 62);
}

void TestContactListLayout::offlineGroupScrolls()
{
    CContactList list;
    list.AddGroup("G", true);
    // None of these contacts is signed on, so they all move to Offline Users and G keeps just its
    // header.
    for (int i = 0; i < 30; ++i)
        list.AddContact("G", QString("u%1@x").arg(i), "n");
    const Layout l = Compute(list, MakeMetrics(200, 300));
    // G shows its header only; Offline Users holds all thirty.
    QCOMPARE(l.m_nContentHeight, kRow + 31 * kRow);
    QVERIFY(l.m_bScrollBar);
    QCOMPARE(l.m_nScrollMaximum, 32 * kRow + 62 - 300);
    // All thirty rows are listed although the 238 pixels above the band cannot show them. The
    // header takes the first 20 pixels of the group, so the last row starts at 30 * 20 = 600.
    QCOMPARE(l.m_listGroups[1].m_listRows.size(), 30);
    QCOMPARE(l.m_listGroups[1].m_listRows.last().m_nY, 30 * kRow);
}

void TestContactListLayout::scrollSteps_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    // The range ends at 500. A line is one row of 20 and a page moves 200. Steps that overshoot
    // stop at the ends: 5 - 20 gives 0, and 400 + 200 gives 500.
    QTest::newRow("line down") << int(ScrollAction::LineDown) << 100 << 120;
    QTest::newRow("line up") << int(ScrollAction::LineUp) << 100 << 80;
    QTest::newRow("line up at top") << int(ScrollAction::LineUp) << 5 << 0;
    QTest::newRow("page down") << int(ScrollAction::PageDown) << 100 << 300;
    QTest::newRow("page down past end") << int(ScrollAction::PageDown) << 400 << 500;
    QTest::newRow("page up") << int(ScrollAction::PageUp) << 450 << 250;
    QTest::newRow("top") << int(ScrollAction::Top) << 450 << 0;
    QTest::newRow("bottom") << int(ScrollAction::Bottom) << 10 << 500;
    // A thumb drag ignores the current position and goes to the tracked one, the 333 passed as the
    // last argument.
    QTest::newRow("thumb") << int(ScrollAction::Thumb) << 10 << 333;
}

void TestContactListLayout::scrollSteps()
{
    QFETCH(int, action);
    QFETCH(int, current);
    QFETCH(int, expected);
    // The enum travels through the table as an int and is cast back here, so the table needs no
    // metatype for it.
    QCOMPARE(ScrollTarget(ScrollAction(action), current, kRow, 500, 333), expected);
}

void TestContactListLayout::fonts_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("away");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("font");
    QTest::newRow("online") << true << false << false << int(ListFont::Normal);
    QTest::newRow("away") << true << true << false << int(ListFont::ItalicUnderline);
    QTest::newRow("blocked") << true << false << true << int(ListFont::Strike);
    // Blocked and away add up to one combined font instead of one hiding the other.
    QTest::newRow("blocked away") << true << true << true << int(ListFont::StrikeItalicUnderline);
    QTest::newRow("offline") << false << false << false << int(ListFont::Small);
    // Not being shown outranks both other flags: the small font has no struck out or italic form.
    QTest::newRow("offline blocked away") << false << true << true << int(ListFont::Small);
}

void TestContactListLayout::fonts()
{
    QFETCH(bool, shown);
    QFETCH(bool, away);
    QFETCH(bool, blocked);
    QFETCH(int, font);
    QCOMPARE(int(RowFont(MakeEntry(shown, away, blocked))), font);
}

void TestContactListLayout::colours_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("away");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("colour");
    QTest::newRow("online") << true << false << false << false << int(TextColour::WindowText);
    // Away keeps the normal text colour even when the entry is not shown, unlike the font rule,
    // where the same entry would be small.
    QTest::newRow("away offline") << false << true << false << false << int(TextColour::WindowText);
    QTest::newRow("offline") << false << false << false << false << int(TextColour::GrayText);
    // Hover outranks the grey of an offline row, and pressed in turn outranks hover, as the last
    // row of the table shows.
    QTest::newRow("hover") << false << false << true << false << int(TextColour::HoverRed);
    QTest::newRow("pressed") << true << false << false << true << int(TextColour::Highlight);
    QTest::newRow("pressed over") << true << false << true << true << int(TextColour::Highlight);
}

void TestContactListLayout::colours()
{
    QFETCH(bool, shown);
    QFETCH(bool, away);
    QFETCH(bool, hover);
    QFETCH(bool, pressed);
    QFETCH(int, colour);
    QCOMPARE(int(RowTextColour(MakeEntry(shown, away), hover, pressed)), colour);
    QCOMPARE(kHoverRgb, 0xffff0000u);
}

void TestContactListLayout::rowHeightAndFontStyles()
{
    // These heights fit the font height plus a quarter of it, rounded down: 16 + 4, 13 + 3 and 15
    // + 3.
    QCOMPARE(RowHeight(16), 20);
    QCOMPARE(RowHeight(13), 16);
    QCOMPARE(RowHeight(15), 18);
    QCOMPARE(DefaultFontFamily(), QString("Arial"));
    const FontStyle small = MakeFont(ListFont::Small, "Arial", 10);
    // Small is the one style checked here that changes the size, 10 points becoming 8. The others
    // keep the base size and differ by their flags.
    QCOMPARE(small.m_nPointSize, 8);
    QVERIFY(!small.m_bBold && !small.m_bItalic);
    const FontStyle all = MakeFont(ListFont::StrikeItalicUnderline, "Arial", 12);
    QVERIFY(all.m_bStrikeOut && all.m_bItalic && all.m_bUnderline && !all.m_bBold);
    QCOMPARE(all.m_nPointSize, 12);
    const FontStyle iu = MakeFont(ListFont::ItalicUnderline, "Arial", 12);
    QVERIFY(!iu.m_bStrikeOut && iu.m_bItalic && iu.m_bUnderline);
    QVERIFY(MakeFont(ListFont::Bold, "X", 9).m_bBold);
    QVERIFY(MakeFont(ListFont::Strike, "X", 9).m_bStrikeOut);
    // Comparing the whole struct also proves that the normal font sets none of the style flags.
    QCOMPARE(MakeFont(ListFont::Normal, "X", 9), (FontStyle{"X", 9}));
}

void TestContactListLayout::background()
{
    // The result is packed as alpha, red, green, blue with full alpha: 10, 20, 30 become 0a, 14,
    // 1e.
    QCOMPARE(BackgroundRgb(10, 20, 30), std::optional<quint32>(0xff0a141eu));
    // Parts outside 0 to 255 are clamped, not wrapped: 300 becomes ff and -5 becomes 00. A missing
    // part, as in the next check, yields no colour at all instead of a default.
    QCOMPARE(BackgroundRgb(300, -5, 255), std::optional<quint32>(0xffff00ffu));
    QCOMPARE(BackgroundRgb(10, std::nullopt, 30), std::nullopt);
}

void TestContactListLayout::hitAreas_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<int>("area");
    QTest::newRow("indicator left") << 0 << false << int(RowArea::Indicator);
    QTest::newRow("indicator right") << 16 << false << int(RowArea::Indicator);
    // The indicator covers 0 to 16 and the name is drawn from 18, so pixel 17 belongs to neither
    // rectangle. Counting it as name leaves no dead spot in the row.
    QTest::newRow("gap counts as name") << 17 << false << int(RowArea::Name);
    QTest::newRow("name") << 100 << true << int(RowArea::Name);
    // The typing mark takes the last 16 pixels of a 200 wide row, 184 to 199, but only while it is
    // lit. Otherwise that strip acts as part of the name.
    QTest::newRow("typing lit") << 184 << true << int(RowArea::Typing);
    QTest::newRow("typing out") << 184 << false << int(RowArea::Name);
    QTest::newRow("just left of typing") << 183 << true << int(RowArea::Name);
}

void TestContactListLayout::hitAreas()
{
    QFETCH(int, x);
    QFETCH(bool, typing);
    QFETCH(int, area);
    QCOMPARE(int(HitRow(x, 200, typing)), area);
}

void TestContactListLayout::tooltipPosition_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1000, 800);
    // Tip 100 × 20, cursor 32 high: normally 20 below the pointer.
    QTest::newRow("fits") << QPoint(100, 100) << screen << QPoint(100, 120);
    // The tip would end at 1050, so it is moved left until it ends at the screen edge: 1000 - 100
    // = 900.
    QTest::newRow("right edge") << QPoint(950, 100) << screen << QPoint(900, 120);
    QTest::newRow("exactly fits right") << QPoint(900, 100) << screen << QPoint(900, 120);
    // Below the pointer the tip would end at 770 + 20 + 20 = 810. It is put above instead, its own
    // height of 20 over the pointer, at 750, and so does not slide under the pointer.
    QTest::newRow("bottom edge") << QPoint(100, 770) << screen << QPoint(100, 750);
    QTest::newRow("exactly fits bottom") << QPoint(100, 760) << screen << QPoint(100, 780);
    QTest::newRow("corner") << QPoint(990, 790) << screen << QPoint(900, 770);
    // A tip wider than the screen would get x = 50 - 100 = -50. The left edge wins, so the start
    // of the text stays visible.
    QTest::newRow("narrow screen") << QPoint(10, 10) << QRect(0, 0, 50, 800) << QPoint(0, 30);
    QTest::newRow("second screen")
        << QPoint(1990, 100) << QRect(1000, 0, 1000, 800) << QPoint(1900, 120);
}

void TestContactListLayout::tooltipPosition()
{
    QFETCH(QPoint, pointer);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(TooltipPosition(pointer, QSize(100, 20), screen, 32), expected);
}

void TestContactListLayout::tooltipRules()
{
    QCOMPARE(TooltipSize(QSize(50, 12)), QSize(54, 14));
    // One pixel of movement on each axis still counts as rest; two on either one does not have to
    // be tried twice, so x alone is checked.
    QVERIFY(PointerAtRest(QPoint(10, 10), QPoint(11, 9)));
    QVERIFY(!PointerAtRest(QPoint(10, 10), QPoint(12, 10)));

    ContactGroup group;
    const ContactEntry online = MakeEntry(true);
    const ContactEntry offline = MakeEntry(false);
    QVERIFY(RowTooltipAllowed(group, online, false));
    // An offline row gets a tooltip only when the last argument allows it, but a collapsed group
    // refuses even an online row.
    QVERIFY(!RowTooltipAllowed(group, offline, false));
    QVERIFY(RowTooltipAllowed(group, offline, true));
    group.m_bExpanded = false; // a collapsed group's rows show no tooltips
    QVERIFY(!RowTooltipAllowed(group, online, false));
    QVERIFY(HitExpandButton(0) && HitExpandButton(16) && !HitExpandButton(17));
    QCOMPARE(IndicatorRect(kRow), QRect(0, 0, 17, kRow));
    // The name rectangle runs to the right edge and overlaps the typing mark's 184 to 199, so hit
    // testing has to decide between them.
    QCOMPARE(NameRect(200, kRow), QRect(18, 0, 182, kRow));
    QCOMPARE(TypingRect(200, kRow), QRect(184, 0, 16, kRow));
}

void TestContactListLayout::bottomControls()
{
    const BottomControls c = PlaceBottomControls(QRect(0, 0, 210, 500));
    // Measured up from the bottom edge: two button rows of 20 from 460, the 2 pixel rule above
    // them and the switch at 438, which is 500 - 62, the top of the band. The rule is inset by 5
    // on both sides.
    QCOMPARE(c.m_rectRule, QRect(5, 458, 200, 2));
    QCOMPARE(c.m_rectSwitch, QRect(0, 438, 210, 20));
    QCOMPARE(c.m_rectConference, QRect(50, 460, 110, 20));
    QCOMPARE(c.m_rectFind, QRect(50, 480, 55, 20));
    QCOMPARE(c.m_rectAdd, QRect(105, 480, 55, 20));

    // Longer captions widen the buttons as one centred block, never past the pane.
    const BottomControls narrow = PlaceBottomControls(QRect(0, 0, 210, 500), 90);
    // A caption width of 90 is below the standard 110, so the block keeps its standard size.
    QCOMPARE(narrow.m_rectConference, QRect(50, 460, 110, 20));
    const BottomControls wide = PlaceBottomControls(QRect(0, 0, 210, 500), 151);
    // The left edge is (210 - 151) / 2, rounded down to 29. Halving 151 leaves an odd pixel, which
    // goes to Add (76) rather than Find (75), so the pair still ends flush with the button above.
    QCOMPARE(wide.m_rectConference, QRect(29, 460, 151, 20));
    QCOMPARE(wide.m_rectFind, QRect(29, 480, 75, 20));
    QCOMPARE(wide.m_rectAdd, QRect(104, 480, 76, 20));
    const BottomControls full = PlaceBottomControls(QRect(0, 0, 210, 500), 400);
    QCOMPARE(full.m_rectConference, QRect(0, 460, 210, 20));
    QCOMPARE(full.m_rectAdd, QRect(105, 480, 105, 20));
}

void TestContactListLayout::texts()
{
    QCOMPARE(SignOnPrompt(), QString("(Click to Log In)"));
    QCOMPARE(GroupTooltip(GroupCount{2, 3}), QString("Online: 2 / Offline: 3"));
    // The caption names what a press will do, not the present state: while offline contacts are
    // hidden it reads "Show Offline".
    QCOMPARE(SwitchCaption(false), QString("Show Offline"));
    QCOMPARE(SwitchCaption(true), QString("Hide Offline"));
    QCOMPARE(ConferenceCaption(), QString("Conference"));
    QCOMPARE(FindCaption(), QString("Find"));
    QCOMPARE(AddCaption(), QString("Add"));
    QCOMPARE(SelfFileDropMessage(), QString("You can't send files to yourself."));
}

void TestContactListLayout::drops()
{
    // The dropped text is followed by two line breaks, even when it is empty. An offline contact
    // may receive it; a blocked one gives no message.
    QCOMPARE(DroppedTextMessage(MakeEntry(true), "hi"), std::optional<QString>("hi\r\n\r\n"));
    QCOMPARE(DroppedTextMessage(MakeEntry(false), ""), std::optional<QString>("\r\n\r\n"));
    QCOMPARE(DroppedTextMessage(MakeEntry(true, false, true), "hi"), std::nullopt);

    // Declared before the entry that points to it, so the group outlives that pointer.
    ContactGroup offlineGroup;
    offlineGroup.m_bOfflineGroup = true;
    ContactEntry listedOffline = MakeEntry(true);
    listedOffline.m_pGroup = &offlineGroup;
    QCOMPARE(FileDropAction(MakeEntry(true), "me@x"), FileDrop::Offer);
    QCOMPARE(FileDropAction(MakeEntry(true), "p@x"), FileDrop::SelfError);
    // Being offline is tested ahead of being oneself: the own address is ignored here, without the
    // error message.
    QCOMPARE(FileDropAction(MakeEntry(false), "p@x"), FileDrop::Ignore);
    QCOMPARE(FileDropAction(MakeEntry(true, false, true), "me@x"), FileDrop::Ignore);
    // Shown is true, yet a row listed in the Offline Users group still takes no files.
    QCOMPARE(FileDropAction(listedOffline, "me@x"), FileDrop::Ignore);
}

// These rules compute plain values and open no window, so a core application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestContactListLayout)
#include "tst_ContactListLayout.moc"
