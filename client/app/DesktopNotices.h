#pragma once

// What the client tells the desktop about, as notices: a held message (its sender and first
// line), a conference invitation, a file offer and, when the user wants it, a contact coming
// online; each kind has its own switch in the settings file. A notice goes when what it told
// of has been dealt with (no message is held any more, say). A click on a notice is handed on
// as activated(kind); the main window then does what a click on the tray icon does for that
// kind. It also keeps the number of unread (held) messages for the title and the tray.
//
// Core only: the notices are shown through INotifier.

#include "core/Notifier.h"

#include <QObject>
#include <QString>

class CMessagingController;
class CSessionEvents;
class CSettingsStore;

namespace NoticeTexts {

// The first line of a message that holds any text, trimmed and cut to a notice's length.
QString FirstLine(const QString& text);
// "(2) Quorvantis"; the bare title when nothing is unread.
QString UnreadTitle(const QString& title, int unread);
// The tray's tool tip with the unread messages on a line of its own.
QString UnreadToolTip(const QString& toolTip, int unread);

} // namespace NoticeTexts

class CDesktopNotices : public QObject, private INoticeListener
{
    Q_OBJECT
public:
    // A notice's text is cut to this many characters (the service shows a few lines at most).
    static constexpr int kMaxTextLength = 160;

    struct Services
    {
        INotifier* notifier; // null: nothing is shown
        const CSettingsStore& settings;
        CMessagingController& messaging;
        CSessionEvents& sessionEvents;
    };

    explicit CDesktopNotices(const Services& services, QObject* parent = nullptr);
    ~CDesktopNotices() override;

    // A conference invitation arrived, or every waiting one was answered.
    void Invitation(const QString& from, const QString& conference);
    void InvitationsAnswered();
    // A file offer arrived, or every waiting one was answered.
    void FileOffer(const QString& from, const QString& fileName);
    void FileOffersAnswered();

    int UnreadCount() const { return m_nUnread; }

Q_SIGNALS:
    void activated(NoticeKind kind);
    void unreadCountChanged(int count);

private:
    void NoticeClicked(NoticeKind kind) override;
    void OnMessageHeld(const QString& from, const QString& text);
    void OnHeldCount(int count);
    void OnContactSignedOn(const QString& email);
    bool Wanted(NoticeKind kind) const;
    void Show(NoticeKind kind, const QString& from, const QString& text);
    void Withdraw(NoticeKind kind);
    QString Display(const QString& email) const;

    INotifier* m_pNotifier;
    const CSettingsStore& m_settings;
    const CMessagingController& m_messaging;
    int m_nUnread = 0;
};
