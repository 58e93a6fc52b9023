#pragma once

// The contact list pane's rules, free of drawing: where groups and rows go, the scroll range,
// which font and colour a row takes, the row areas a click lands in, where the tooltip goes and
// the texts the pane shows. The widget measures fonts and the screen, asks these functions and
// paints what they say.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class CContactList;
struct ContactEntry;
struct ContactGroup;
struct GroupCount;

namespace ContactListLayout {

inline constexpr int kMargin = 0;
inline constexpr int kBottomBand = 62;     // the band with the switch and the three buttons
inline constexpr int kIndicatorWidth = 17; // also the width of a group's expand button
inline constexpr int kNameLeft = 18;
inline constexpr int kTypingWidth = 16;
inline constexpr int kPageRows = 10; // page up / page down move this many rows
inline constexpr int kDefaultFontSize = 10;
inline constexpr quint32 kHoverRgb = 0xffff0000u; // pure red, opaque

// ---- fonts and colours ----------------------------------------------------------------------

enum class ListFont
{
    Normal,               // online rows
    Bold,                 // group names
    Small,                // offline rows (point size less 2)
    ItalicUnderline,      // away rows, the sign-on prompt
    Strike,               // blocked rows
    StrikeItalicUnderline // blocked and away rows
};

struct FontStyle
{
    QString m_strFamily;
    int m_nPointSize = kDefaultFontSize;
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

QString DefaultFontFamily(); // "Arial"
FontStyle MakeFont(ListFont font, const QString& family, int pointSize);
// Row height from the normal font's character height in pixels.
constexpr int RowHeight(int charHeight)
{
    return charHeight * 5 / 4;
}
ListFont RowFont(const ContactEntry& entry);

enum class TextColour
{
    HoverRed,   // kHoverRgb
    Highlight,  // the system highlight colour
    WindowText, // the system window-text colour
    GrayText    // the system grey-text colour
};
TextColour RowTextColour(const ContactEntry& entry, bool hover, bool pressed);

// Background from the settings "BackgroundRed", "BackgroundGreen", "BackgroundBlue" as 0xAARRGGBB;
// none when any of them is missing (the system window colour applies). Values are held to
// 0..255.
std::optional<quint32> BackgroundRgb(std::optional<int> red, std::optional<int> green,
                                     std::optional<int> blue);

// ---- layout ---------------------------------------------------------------------------------

struct Metrics
{
    int m_nRowHeight = 16;
    QSize m_sizeClient;         // client size without a scroll bar
    int m_nScrollBarWidth = 0;  // taken from the width while the bar shows
    int m_nRequestedScroll = 0; // the position the bar had; held to the new range
};

struct RowPlacement
{
    const ContactEntry* m_pEntry = nullptr;
    int m_nY = 0; // inside the group: k × row height for the k-th visible row
};

struct GroupPlacement
{
    const ContactGroup* m_pGroup = nullptr;
    QRect m_rect;                   // in the pane, cut at the top of the bottom band (may be empty)
    int m_nFullHeight = 0;          // before the cut
    QList<RowPlacement> m_listRows; // visible rows only; none while collapsed
};

struct Layout
{
    int m_nContentHeight = 0;
    bool m_bScrollBar = false;
    int m_nScrollMaximum = 0; // 0 to content height + band, less the page
    int m_nScrollPage = 0;
    int m_nScrollPos = 0;
    int m_nWidth = 0;           // the width of groups and rows
    bool m_bShowPrompt = false; // state 0: "(Click to Log In)" and no controls
    bool m_bShowControls = false;
    bool m_bOfflineGroupShown = false;
    QList<GroupPlacement> m_listGroups; // normal groups in order, then Offline Users if shown
};

int GroupHeight(const ContactGroup& group, bool showOffline, int rowHeight);
bool RowVisible(const ContactEntry& entry, bool showOffline);
Layout Compute(const CContactList& list, const Metrics& metrics);

struct BottomControls
{
    QRect m_rectRule; // 2 pixels high, 42 above the bottom
    QRect m_rectSwitch;
    QRect m_rectConference;
    QRect m_rectFind;
    QRect m_rectAdd;
};
// buttonsWidth: what the captions need (Conference's, or twice Find's or Add's); below 110 the
// buttons keep their 110 × 20 and 55 × 20, beyond it they widen as one block, centred.
BottomControls PlaceBottomControls(const QRect& client, int buttonsWidth = 0);

enum class ScrollAction
{
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Top,
    Bottom,
    Thumb
};
// The new position after a scroll action, held to 0..maximum.
int ScrollTarget(ScrollAction action, int current, int rowHeight, int maximum, int thumb = 0);

// ---- pointer, tooltips, drops ---------------------------------------------------------------

enum class RowArea
{
    Indicator,
    Name,
    Typing // only while the typing indicator is lit; otherwise that strip is name
};
RowArea HitRow(int x, int rowWidth, bool typingLit);
QRect IndicatorRect(int rowHeight);
QRect NameRect(int rowWidth, int rowHeight);
QRect TypingRect(int rowWidth, int rowHeight);
bool HitExpandButton(int x); // in a group header

// Whether a resting pointer shows the row's tooltip.
bool RowTooltipAllowed(const ContactGroup& group, const ContactEntry& entry, bool showOffline);
// Positions at two tooltip ticks count as "at rest" within one pixel.
bool PointerAtRest(const QPoint& previous, const QPoint& now);
QSize TooltipSize(const QSize& textExtent);
QPoint TooltipPosition(const QPoint& pointer, const QSize& tip, const QRect& screen,
                       int cursorHeight);

QString SignOnPrompt();                         // "(Click to Log In)"
QString GroupTooltip(const GroupCount& counts); // "Online: 2 / Offline: 3"
QString SwitchCaption(bool showOffline);        // "Show Offline" / "Hide Offline"
QString ConferenceCaption();
QString FindCaption();
QString AddCaption();
QString SelfFileDropMessage(); // "You can't send files to yourself."

// Text dropped on a row: the start of the message, or none for a blocked contact.
std::optional<QString> DroppedTextMessage(const ContactEntry& entry, const QString& text);

enum class FileDrop
{
    Ignore,    // blocked or offline contact
    SelfError, // the row is the user's own address
    Offer
};
FileDrop FileDropAction(const ContactEntry& entry, const QString& ownEmail);

} // namespace ContactListLayout
