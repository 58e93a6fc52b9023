/*
 * Runs a message from choosing recipients to sending it, leaving the decisions about recipients to
 * the rules in ComposerRules and all effects to the host and the UI. Each change of recipients
 * yields at most one writing notice. Ok() goes through connection, preference, validation,
 * presence and offline questions in that order, and its result tells the window whether to stay
 * open.
 */
#include "messaging/Composer.h"

#include "messaging/LogController.h"
#include "messaging/MessageBody.h"
#include "messaging/MessagingTexts.h"

CComposer::CComposer(IComposerHost& host, IComposerUi& ui, RecipientList contacts,
                     bool bSendIfOffline, const QString& quotedText)
    : m_host(host), m_ui(ui), m_recipients(std::move(contacts)), m_bSendIfOffline(bSendIfOffline),
      m_strQuotedText(quotedText)
{
}

void CComposer::PostNotice(const QString& command, const QString& email)
{
    Packet notice;
    notice.AddHeader(email, command);
    m_host.PostPacket(notice);
}

void CComposer::AddRecipient(const QString& email, const QString& nickname)
{
    if (m_recipients.AddRecipient(email, nickname)) {
        PostNotice(QStringLiteral("INCOMING"), email);
    }
}

void CComposer::ClickEntry(int index, bool bChecked)
{
    using Notice = CComposerRecipients::WritingNotice;
    const Notice notice = m_recipients.ClickEntry(index, bChecked);
    if (notice == Notice::None) {
        return;
    }
    // Any result but None means the index was in range, so the contact can be looked up without
    // another check.
    PostNotice(notice == Notice::Incoming ? QStringLiteral("INCOMING")
                                          : QStringLiteral("CANCELINCOMING"),
               m_recipients.Contacts()[index].m_strEmail);
}

CComposer::OkResult CComposer::Ok(const QString& text)
{
    // Without a connection nothing would reach the server (and every contact looks offline):
    // the message stays in the composer, and the user hears why.
    if (!m_host.IsConnected()) {
        m_ui.Warn(MessagingText::MessageAlertCaption(), MessagingText::NotConnected());
        return OkResult::StayOpen;
    }
    // The preference is sent and stored before validation, so it is kept even when a blank message
    // leaves the composer open.
    const int nSendIfOffline = m_bSendIfOffline ? 1 : 0;
    Packet prefs;
    prefs.AddHeader(QStringLiteral("SERVER"), QStringLiteral("NEWLONGPREFS"));
    prefs.AddStringParam(QStringLiteral("SendIfOffline"));
    prefs.AddLongParam(nSendIfOffline);
    m_host.PostPacket(prefs);
    m_host.StoreSendIfOffline(nSendIfOffline);

    switch (ValidateComposer(text, m_recipients.Checked(), m_recipients.Added())) {
    case ComposerCheck::BlankMessage:
        m_ui.Warn(MessagingText::MessageAlertCaption(), MessagingText::BlankMessage());
        return OkResult::StayOpen;
    case ComposerCheck::NoRecipients:
        m_ui.Warn(MessagingText::MessageAlertCaption(), MessagingText::NoRecipients());
        return OkResult::StayOpen;
    case ComposerCheck::Ok:
        break;
    }

    // A working copy: the indexes in offlineToAsk refer to this list, so declined recipients are
    // gathered first and removed only after the questions. The check marks in m_recipients stay as
    // they were.
    RecipientList checked = m_recipients.Checked();
    const OfflineCheck check = CheckOfflineRecipients(
        checked, m_bSendIfOffline, [this](const QString& email) { return m_host.Presence(email); });
    RecipientList declined;
    for (const int i : check.offlineToAsk) {
        if (!m_ui.AskSendOffline(checked[i].m_strNickname, checked[i].m_strEmail)) {
            declined.append(checked[i]);
        }
    }
    // Tested after the questions, so offline recipients listed before the missing contact are
    // still asked about, and then nothing is sent whatever the answers were.
    if (check.nGoneIndex >= 0) {
        return OkResult::Closed;
    }
    for (const Recipient& r : declined) {
        checked.removeAll(r);
    }

    const QStringList addresses = SendToManyAddresses(checked, m_recipients.Added());
    // Everyone declined: a SENDTOMANY without addresses would only earn an error.
    if (addresses.isEmpty()) {
        return OkResult::Sent;
    }
    // One body with one message id serves all addresses, so the pending marks and the log records
    // refer to the same message that is posted.
    const std::unique_ptr<Packet> body =
        MessageBody{m_host.NewMessageId(), m_host.PersonalMessage(), text, m_strQuotedText}
            .MakePacket();
    const QString id = MessageIdOf(*body);
    const QString own = m_host.OwnEmail();
    const QDateTime now = m_host.Now();
    // Marks and records are made before the packet is posted. An address without an open log
    // window gets no record here.
    for (const QString& address : addresses) {
        if (MarksPending(address, own)) {
            m_host.MarkPending(address, id);
        }
        if (CLogController* log = m_host.FindLog(address)) {
            log->AddRecord(MakeSentRecord(own, address, now, *body));
        }
    }
    m_host.PostPacket(*MakeSendToMany(addresses, *body));
    return OkResult::Sent;
}

void CComposer::Cancel()
{
    // Covers checked contacts and added recipients alike, the ones still counted as being written
    // to.
    for (const QString& email : m_recipients.Everyone()) {
        PostNotice(QStringLiteral("CANCELINCOMING"), email);
    }
}
