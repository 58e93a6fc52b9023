#pragma once

// The incoming message window's rules without the window: where it is placed, how tall its
// text view is, where its buttons stand, and the texts it shows.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Placement codes of "New Message Location".
enum MessagePlacement
{
    kPlaceCentred = 0,
    kPlaceTopLeft = 1, // also every unknown code
    kPlaceBottomLeft = 2,
    kPlaceTopRight = 3,
    kPlaceBottomRight = 4,
};

// The window's top-left corner in the work area for the code.
QPoint PlaceMessageWindow(const QRect& workArea, const QSize& window, int nCode);

// The text view shows at most this many lines.
inline constexpr int kMaxMessageViewLines = 15;
// Message windows open at once; messages arriving beyond them are held (the tray blinks), so
// a burst costs a bounded number of windows.
inline constexpr int kMaxMessageWindows = 10;
// Height of the text view for a text of nLines lines at a line height of nLineHeight.
int MessageViewHeight(int nLines, int nLineHeight);
// Height of the quoted-text box: four lines and a margin.
int QuotedBoxHeight(int nLineHeight);

// Left edges of the six buttons (Conf, Add, Block, Forw, Reply, Close), each 56 wide with 2
// pixels between, centred in a client area nWidth wide.
inline constexpr int kMessageButtonWidth = 56;
inline constexpr int kMessageButtonHeight = 18;
// nButtonWidth: wider than kMessageButtonWidth only when a translated caption needs it.
QList<int> MessageButtonLefts(int nWidth, int nButtonWidth = kMessageButtonWidth);

// The nickname a private conference invitation names the sender by: the contact's nickname,
// else the address before its first "@", else the whole address.
QString ConferenceNicknameFor(const QString& email, const QString& contactNickname);
