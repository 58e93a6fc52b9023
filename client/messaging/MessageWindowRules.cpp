/*
 * Works out the incoming message window's geometry from plain numbers, and the nickname for a
 * conference invitation; nothing here keeps state.
 */
#include "messaging/MessageWindowRules.h"

#include <algorithm>

QPoint PlaceMessageWindow(const QRect& workArea, const QSize& window, int nCode)
{
    const int left = workArea.left();
    const int top = workArea.top();
    // QRect's right() and bottom() are the last pixel inside; the edges lie one beyond.
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    switch (nCode) {
    // A 400 by 300 window in a 1920 by 1040 area at 0,0 lands at 760,370.
    case kPlaceCentred:
        return {left + (workArea.width() - window.width()) / 2,
                top + (workArea.height() - window.height()) / 2};
    case kPlaceBottomLeft:
        return {left, bottom - window.height()};
    case kPlaceTopRight:
        return {right - window.width(), top};
    case kPlaceBottomRight:
        return {right - window.width(), bottom - window.height()};
    default:
        return {left, top};
    }
}

int MessageViewHeight(int nLines, int nLineHeight)
{
    // Twenty lines of height 16 are capped: 15 * 16 + 12 = 252.
    return std::clamp(nLines, 0, kMaxMessageViewLines) * nLineHeight + 12;
}

int QuotedBoxHeight(int nLineHeight)
{
    return 4 * nLineHeight + 8;
}

QList<int> MessageButtonLefts(int nWidth, int nButtonWidth)
{
    constexpr int kButtons = 6;
    const int kStep = nButtonWidth + 2;
    // For a width of 400 and the default button, kStep is 58 and r is (400 - 348) / 2 = 26, so the
    // next buttons stand at 84 and 142. A row wider than the window makes r negative.
    const int r = (nWidth - kStep * kButtons) / 2;
    QList<int> lefts;
    for (int i = 0; i < kButtons; ++i) {
        lefts.append(r + i * kStep);
    }
    return lefts;
}

QString ConferenceNicknameFor(const QString& email, const QString& contactNickname)
{
    if (!contactNickname.isEmpty()) {
        return contactNickname;
    }
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // An "@" in first place has nothing before it, so the whole address is kept.
    return at > 0 ? email.left(at) : email;
}
