#pragma once

// Desktop notices: what the client tells the desktop's notification service about, and the
// user's click on a notice coming back. Core decides what to say and what a click does; the
// widget layer shows it (the desktop's service, or the tray icon's message without one).

#include <QString>

enum class NoticeKind
{
    HeldMessage,
    Invitation,
    FileOffer,
    ContactOnline,
};

struct Notice
{
    NoticeKind kind = NoticeKind::HeldMessage;
    QString title; // plain text
    QString text;  // plain text; the notifier escapes it where the service reads markup
    // The notice takes the place of the earlier one of its kind still shown, rather than
    // piling up beside it.
    bool replacesEarlier = true;
};

class INoticeListener
{
public:
    virtual ~INoticeListener() = default;
    // The user clicked a notice of this kind (the notice itself is gone then).
    virtual void NoticeClicked(NoticeKind kind) = 0;
};

class INotifier
{
public:
    virtual ~INotifier() = default;
    virtual void Show(const Notice& notice) = 0;
    // Every notice of this kind still shown goes (what it told of has been dealt with).
    virtual void Withdraw(NoticeKind kind) = 0;
    // Who hears the clicks; null: nobody. Not owned.
    virtual void SetListener(INoticeListener* listener) = 0;
};
