/*
 * Turns the contact model and the pane's metrics into geometry, fonts, colours and captions, and
 * answers pointer and drop questions, without keeping state or changing the model. Compute is the
 * centre: it sums the group heights, derives the scroll bar and usable width from that sum, then
 * places the groups from top to bottom. GroupHeight, RowVisible and Place must agree on which rows
 * count, or scroll range and rows drift apart. A computed Layout points into the model's groups
 * and entries, so it must not be used after any of them is removed.
 */
#include "contacts/ContactListLayout.h"

#include "contacts/ContactList.h"

#include <QCoreApplication>

#include <algorithm>

namespace ContactListLayout {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ContactListLayout", text);
}

} // namespace

// ---- fonts and colours ----------------------------------------------------------------------

QString DefaultFontFamily()
{
    return QStringLiteral("Arial");
}

FontStyle MakeFont(ListFont font, const QString& family, int pointSize)
{
    FontStyle out;
    out.m_strFamily = family;
    out.m_nPointSize = pointSize;
    switch (font) {
    case ListFont::Normal:
        break;
    case ListFont::Bold:
        out.m_bBold = true;
        break;
    case ListFont::Small:
        // The floor of 1 matters for tiny base sizes: 2 would otherwise give 0, and Qt fonts need
        // a size above 0.
        out.m_nPointSize = std::max(1, pointSize - 2);
        break;
    case ListFont::StrikeItalicUnderline:
        out.m_bStrikeOut = true;
        // Falls through to add italic and underline, so a blocked and away contact shows all three
        // marks.
        [[fallthrough]];
    case ListFont::ItalicUnderline:
        out.m_bItalic = true;
        out.m_bUnderline = true;
        break;
    case ListFont::Strike:
        out.m_bStrikeOut = true;
        break;
    }
    return out;
}

// Entries of the Offline Users group have m_bShown set, so they get past the first test and take
// the same fonts as online contacts.
ListFont RowFont(const ContactEntry& entry)
{
    // A row seen only because offline contacts are shown takes the small font whatever else
    // holds for it.
    if (!entry.m_bShown)
        return ListFont::Small;
    if (entry.m_bBlocked)
        return entry.m_bAway ? ListFont::StrikeItalicUnderline : ListFont::Strike;
    return entry.m_bAway ? ListFont::ItalicUnderline : ListFont::Normal;
}

// Pressed wins over hover, and hover over the entry's own state. Grey is left for an entry that is
// neither shown nor away.
TextColour RowTextColour(const ContactEntry& entry, bool hover, bool pressed)
{
    if (pressed)
        return TextColour::Highlight;
    if (hover)
        return TextColour::HoverRed;
    return (entry.m_bAway || entry.m_bShown) ? TextColour::WindowText : TextColour::GrayText;
}

// Gives an opaque ARGB value, or nothing if any component is absent. Clamping keeps a component
// from spilling into its neighbour: 300, -5, 16 becomes 0xffff0010.
std::optional<quint32> BackgroundRgb(std::optional<int> red, std::optional<int> green,
                                     std::optional<int> blue)
{
    if (!red || !green || !blue)
        return std::nullopt;
    const auto byte = [](int v) { return quint32(std::clamp(v, 0, 255)); };
    return 0xff000000u | (byte(*red) << 16) | (byte(*green) << 8) | byte(*blue);
}

// ---- layout ---------------------------------------------------------------------------------

bool RowVisible(const ContactEntry& entry, bool showOffline)
{
    return entry.m_bShown || showOffline;
}

int GroupHeight(const ContactGroup& group, bool showOffline, int rowHeight)
{
    if (!group.m_bExpanded)
        return rowHeight;
    const int rows = showOffline ? group.Count() : group.m_nShown;
    // The extra row is the group header. With 5 entries, 3 of them shown, and 16-pixel rows, this
    // is 64, or 96 while offline contacts are shown.
    return (rows + 1) * rowHeight;
}

namespace {

// The rectangle is cut off at bandTop, where the bottom controls begin, while m_nFullHeight stays
// uncut so that the caller can advance to the next group. With y 90, bandTop 100 and a full height
// of 64 the rectangle is 10 high; a group starting below the band gets 0.
GroupPlacement Place(const ContactGroup& group, int y, int width, int bandTop, bool showOffline,
                     int rowHeight)
{
    GroupPlacement placed;
    placed.m_pGroup = &group;
    placed.m_nFullHeight = GroupHeight(group, showOffline, rowHeight);
    const int height = std::clamp(bandTop - y, 0, placed.m_nFullHeight);
    placed.m_rect = QRect(kMargin, y, width, height);
    if (!group.m_bExpanded)
        return placed;
    placed.m_listRows.reserve(showOffline ? group.Count() : group.m_nShown);
    int k = 0;
    for (const auto& entry : group.m_listEntries) {
        // Offsets count from the group's top. The increment comes first because the header fills
        // the slot at 0, and hidden entries use up no slot.
        if (RowVisible(*entry, showOffline))
            placed.m_listRows.append({entry.get(), ++k * rowHeight});
    }
    return placed;
}

} // namespace

Layout Compute(const CContactList& list, const Metrics& metrics)
{
    Layout out;
    const int rowHeight = metrics.m_nRowHeight;
    const int state = list.GetState();
    const bool showOffline = list.IsShowOffline();
    const ContactGroup& offline = *list.OfflineGroup();

    out.m_nContentHeight = 2 * kMargin;
    if (state == 2) {
        for (const auto& group : list.Groups())
            out.m_nContentHeight += GroupHeight(*group, showOffline, rowHeight);
        // While offline contacts are shown, the normal groups already list them, so the Offline
        // Users group is left out here and in the placement below.
        if (!showOffline)
            out.m_nContentHeight += GroupHeight(offline, showOffline, rowHeight);
    } else {
        out.m_nContentHeight += rowHeight;
    }

    const int clientHeight = metrics.m_sizeClient.height();
    const int total = out.m_nContentHeight + kBottomBand;
    // With a total of 500 and a client height of 300 the maximum is 200, so a requested position
    // of 250 becomes 200.
    if (clientHeight < total) {
        out.m_bScrollBar = true;
        out.m_nScrollMaximum = total - clientHeight;
        out.m_nScrollPage = clientHeight;
        out.m_nScrollPos = std::clamp(metrics.m_nRequestedScroll, 0, out.m_nScrollMaximum);
    }
    // Row heights don't depend on the width, so narrowing the list for the scroll bar can't change
    // the decision just made.
    out.m_nWidth =
        std::max(0, metrics.m_sizeClient.width() -
                        (out.m_bScrollBar ? metrics.m_nScrollBarWidth : 0) - 2 * kMargin);
    out.m_bShowPrompt = state == 0;
    out.m_bShowControls = state != 0;
    if (state != 2)
        return out;

    const int bandTop = clientHeight - kBottomBand;
    // Scrolling moves the start upwards, so y may be negative for groups partly or wholly above
    // the pane.
    int y = kMargin - out.m_nScrollPos;
    out.m_listGroups.reserve(qsizetype(list.Groups().size()) + 1);
    for (const auto& group : list.Groups()) {
        out.m_listGroups.append(Place(*group, y, out.m_nWidth, bandTop, showOffline, rowHeight));
        y += out.m_listGroups.last().m_nFullHeight;
    }
    if (!showOffline) {
        out.m_listGroups.append(Place(offline, y, out.m_nWidth, bandTop, showOffline, rowHeight));
        out.m_bOfflineGroupShown = true;
    }
    return out;
}

BottomControls PlaceBottomControls(const QRect& client, int buttonsWidth)
{
    const int x0 = client.x();
    const int w = client.width();
    // Computed by hand because QRect::bottom() is one less than y plus height.
    const int b = client.y() + client.height();
    // 110 wide, or as wide as longer captions need, up to the pane's width.
    const int width = std::max(110, std::min(buttonsWidth, w));
    const int left = x0 + (w - width) / 2;
    BottomControls c;
    c.m_rectRule = QRect(x0 + 5, b - 42, std::max(0, w - 10), 2);
    c.m_rectSwitch = QRect(x0, b - kBottomBand, w, 20);
    c.m_rectConference = QRect(left, b - 40, width, 20);
    c.m_rectFind = QRect(left, b - 20, width / 2, 20);
    // Takes what the halved width leaves over, so an odd width of 151 splits into 75 and 76
    // without a gap.
    c.m_rectAdd = QRect(left + width / 2, b - 20, width - width / 2, 20);
    return c;
}

int ScrollTarget(ScrollAction action, int current, int rowHeight, int maximum, int thumb)
{
    int target = current;
    switch (action) {
    case ScrollAction::LineUp:
        target = current - rowHeight;
        break;
    case ScrollAction::LineDown:
        target = current + rowHeight;
        break;
    case ScrollAction::PageUp:
        target = current - kPageRows * rowHeight;
        break;
    case ScrollAction::PageDown:
        target = current + kPageRows * rowHeight;
        break;
    case ScrollAction::Top:
        target = 0;
        break;
    case ScrollAction::Bottom:
        target = maximum;
        break;
    case ScrollAction::Thumb:
        target = thumb;
        break;
    }
    // Every action ends here, so a line up from 10 with 16-pixel rows stops at 0. The inner max
    // keeps the bounds in order for a negative maximum.
    return std::clamp(target, 0, std::max(0, maximum));
}

// ---- pointer, tooltips, drops ---------------------------------------------------------------

RowArea HitRow(int x, int rowWidth, bool typingLit)
{
    if (x < kIndicatorWidth)
        return RowArea::Indicator;
    // The same left edge as TypingRect; the two must change together. While the typing mark is
    // unlit, its strip counts as part of the name.
    if (typingLit && x >= rowWidth - kTypingWidth)
        return RowArea::Typing;
    return RowArea::Name;
}

QRect IndicatorRect(int rowHeight)
{
    return QRect(0, 0, kIndicatorWidth, rowHeight);
}

QRect NameRect(int rowWidth, int rowHeight)
{
    return QRect(kNameLeft, 0, std::max(0, rowWidth - kNameLeft), rowHeight);
}

QRect TypingRect(int rowWidth, int rowHeight)
{
    return QRect(rowWidth - kTypingWidth, 0, kTypingWidth, rowHeight);
}

bool HitExpandButton(int x)
{
    // Unlike HitRow, a position left of the row is rejected here.
    return x >= 0 && x < kIndicatorWidth;
}

bool RowTooltipAllowed(const ContactGroup& group, const ContactEntry& entry, bool showOffline)
{
    return group.m_bExpanded && (entry.m_bShown || showOffline);
}

bool PointerAtRest(const QPoint& previous, const QPoint& now)
{
    // One pixel of jitter per axis still counts as rest: from (10,10) to (11,9) does, to (12,10)
    // does not.
    return std::abs(now.x() - previous.x()) <= 1 && std::abs(now.y() - previous.y()) <= 1;
}

QSize TooltipSize(const QSize& textExtent)
{
    return textExtent + QSize(4, 2);
}

QPoint TooltipPosition(const QPoint& pointer, const QSize& tip, const QRect& screen,
                       int cursorHeight)
{
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    int x = pointer.x();
    if (x + tip.width() > right)
        x = right - tip.width();
    // Done after the shift to the left, so a tip wider than the screen keeps its left edge
    // visible.
    x = std::max(x, screen.x());
    int y = pointer.y() + cursorHeight / 2 + 4;
    // A tip that would cross the bottom edge flips to above the pointer.
    if (y + tip.height() > bottom)
        y = pointer.y() - tip.height();
    return {x, y};
}

QString SignOnPrompt()
{
    return tr("(Click to Log In)");
}

QString GroupTooltip(const GroupCount& counts)
{
    return tr("Online: %1 / Offline: %2").arg(counts.m_nOnline).arg(counts.m_nOffline);
}

QString SwitchCaption(bool showOffline)
{
    return showOffline ? tr("Hide Offline") : tr("Show Offline");
}

QString ConferenceCaption()
{
    return tr("Conference");
}

QString FindCaption()
{
    return tr("Find");
}

QString AddCaption()
{
    return tr("Add");
}

QString SelfFileDropMessage()
{
    return tr("You can't send files to yourself.");
}

// Returns nothing for a blocked contact; otherwise the text followed by two line ends.
std::optional<QString> DroppedTextMessage(const ContactEntry& entry, const QString& text)
{
    if (entry.m_bBlocked)
        return std::nullopt;
    return text + QStringLiteral("\r\n\r\n");
}

FileDrop FileDropAction(const ContactEntry& entry, const QString& ownEmail)
{
    // Entries in Offline Users carry m_bShown although their contact is offline, so the flag alone
    // isn't enough and the group is checked too.
    const bool offline = !entry.m_bShown || (entry.m_pGroup && entry.m_pGroup->m_bOfflineGroup);
    if (entry.m_bBlocked || offline)
        return FileDrop::Ignore;
    // Reached only for an online, unblocked entry, so a drop on the user's own offline entry is
    // ignored without the message. Addresses compare exactly, including case.
    if (entry.m_strEmail == ownEmail)
        return FileDrop::SelfError;
    return FileDrop::Offer;
}

} // namespace ContactListLayout
