/*
 * Turns events from messaging, the session, conferences and file transfers into desktop notices,
 * and keeps the unread count. Messages and sign-ons come in through signals connected in the
 * constructor, invitations and offers through the public methods. Every arrival passes through
 * Show, which drops it when there is no notifier or its kind is switched off. Clicks come back
 * from the notifier through the listener interface and leave as a signal.
 */
#include "app/DesktopNotices.h"

#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "messaging/MessagingController.h"
#include "session/SessionLink.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace NoticeTexts {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("NoticeTexts", text);
}

} // namespace

// Parts that are blank once trimmed are skipped, and inner runs of white space shrink to one
// space: "\n  \nhello   there" gives "hello there". A text of nothing but white space gives an
// empty string.
QString FirstLine(const QString& text)
{
    static const QRegularExpression kLineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    QString line;
    for (const QString& part : text.split(kLineBreak, Qt::SkipEmptyParts)) {
        line = part.simplified();
        if (!line.isEmpty())
            break;
    }
    if (line.size() > CDesktopNotices::kMaxTextLength) {
        // One place is kept for the ellipsis: with a limit of 160, a line of 161 units becomes 159
        // plus the ellipsis.
        qsizetype cut = CDesktopNotices::kMaxTextLength - 1;
        // The unit at cut is the first one dropped. If it is a low surrogate, its other half would
        // be the last one kept, so 158 units stay instead.
        if (line.at(cut).isLowSurrogate())
            --cut; // never half a character
        line = line.left(cut) + QChar(0x2026);
    }
    return line;
}

QString UnreadTitle(const QString& title, int unread)
{
    if (unread <= 0)
        return title;
    // The title is appended after arg has run, so a "%1" inside it stays as it is.
    return QStringLiteral("(%1) ").arg(unread) + title;
}

QString UnreadToolTip(const QString& toolTip, int unread)
{
    if (unread <= 0)
        return toolTip;
    const QString line = unread == 1 ? tr("1 unread message")
                                     : tr("%1 unread messages").arg(unread);
    return toolTip + QLatin1Char('\n') + line;
}

} // namespace NoticeTexts

CDesktopNotices::CDesktopNotices(const Services& services, QObject* parent)
    : QObject(parent), m_pNotifier(services.notifier), m_settings(services.settings),
      m_messaging(services.messaging)
{
    if (m_pNotifier)
        m_pNotifier->SetListener(this);
    connect(&services.messaging, &CMessagingController::messageHeld, this,
            &CDesktopNotices::OnMessageHeld);
    connect(&services.messaging, &CMessagingController::heldCountChanged, this,
            &CDesktopNotices::OnHeldCount);
    connect(&services.sessionEvents, &CSessionEvents::contactSignedOn, this,
            &CDesktopNotices::OnContactSignedOn);
}

// The notifier holds a plain pointer to this object, so it must still be alive here to be told to
// forget it.
CDesktopNotices::~CDesktopNotices()
{
    if (m_pNotifier)
        m_pNotifier->SetListener(nullptr);
}

// The settings are read for each notice, so a changed switch counts from the next one on. Any
// value but 0 means yes.
bool CDesktopNotices::Wanted(NoticeKind kind) const
{
    switch (kind) {
    case NoticeKind::HeldMessage:
        return m_settings.Get(SettingKey::NotifyMessage) != 0;
    case NoticeKind::Invitation:
        return m_settings.Get(SettingKey::NotifyInvitation) != 0;
    case NoticeKind::FileOffer:
        return m_settings.Get(SettingKey::NotifyFileOffer) != 0;
    case NoticeKind::ContactOnline:
        return m_settings.Get(SettingKey::NotifyContactOnline) != 0;
    }
    return false;
}

QString CDesktopNotices::Display(const QString& email) const
{
    return m_messaging.SenderDisplay(email);
}

void CDesktopNotices::Show(NoticeKind kind, const QString& from, const QString& text)
{
    if (!m_pNotifier || !Wanted(kind))
        return;
    Notice notice;
    notice.kind = kind;
    // A display name can be long or hold line breaks too, so it is cut like a message. The text is
    // used as given; callers shorten the foreign parts of it themselves.
    notice.title = NoticeTexts::FirstLine(Display(from));
    notice.text = text;
    // Each invitation and offer waits for its own answer; a newer message or sign-on simply
    // supersedes the last one, since a click shows them all the same.
    notice.replacesEarlier = kind == NoticeKind::HeldMessage || kind == NoticeKind::ContactOnline;
    m_pNotifier->Show(notice);
}

// Does not ask Wanted: a notice shown before its kind was switched off still has to go.
void CDesktopNotices::Withdraw(NoticeKind kind)
{
    if (m_pNotifier)
        m_pNotifier->Withdraw(kind);
}

void CDesktopNotices::OnMessageHeld(const QString& from, const QString& text)
{
    Show(NoticeKind::HeldMessage, from, NoticeTexts::FirstLine(text));
}

void CDesktopNotices::OnHeldCount(int count)
{
    if (count == m_nUnread)
        return;
    // Stored before the signal goes out, so that a slot calling UnreadCount sees the new number.
    // Falling from 3 to 2 leaves the message notice up; only 0 withdraws it.
    m_nUnread = count;
    if (count == 0)
        Withdraw(NoticeKind::HeldMessage);
    emit unreadCountChanged(count);
}

void CDesktopNotices::OnContactSignedOn(const QString& email)
{
    // Nothing in this class withdraws a sign-on notice; the next sign-on replaces it.
    Show(NoticeKind::ContactOnline, email, tr("is online"));
}

void CDesktopNotices::Invitation(const QString& from, const QString& conference)
{
    Show(NoticeKind::Invitation, from,
         tr("invites you to the conference \"%1\"").arg(NoticeTexts::FirstLine(conference)));
}

void CDesktopNotices::InvitationsAnswered()
{
    Withdraw(NoticeKind::Invitation);
}

void CDesktopNotices::FileOffer(const QString& from, const QString& fileName)
{
    Show(NoticeKind::FileOffer, from,
         tr("offers you the file \"%1\"").arg(NoticeTexts::FirstLine(fileName)));
}

void CDesktopNotices::FileOffersAnswered()
{
    Withdraw(NoticeKind::FileOffer);
}

void CDesktopNotices::NoticeClicked(NoticeKind kind)
{
    emit activated(kind);
}
