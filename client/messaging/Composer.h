#pragma once

// The message composer's behaviour without its window: recipients and their writing
// notices, the "Send If Offline" preference, and OK's validation, offline questions and
// SENDTOMANY. The window draws the check list and forwards clicks and buttons here; saving
// its geometry after a send stays with the window.

#include "Packet.h"
#include "messaging/ComposerRules.h"
#include "messaging/MessageRecord.h"

#include <QDateTime>
#include <QString>

#include <memory>

class CLogController;

// What a composer needs from the session and the contact list.
class IComposerHost
{
public:
    virtual ~IComposerHost() = default;
    virtual void PostPacket(const Packet& packet) = 0; // queue status 1
    // The user's own connection stands and the server has accepted the session.
    virtual bool IsConnected() = 0;
    virtual void StoreSendIfOffline(int nValue) = 0; // the session's "SendIfOffline"
    virtual RecipientPresence Presence(const QString& email) = 0;
    virtual QString OwnEmail() = 0;
    virtual QString PersonalMessage() = 0;
    virtual QString NewMessageId() = 0;
    virtual QDateTime Now() = 0;
    // The contact list marks the message as sent and awaiting its receipt.
    virtual void MarkPending(const QString& email, const QString& id) = 0;
    // The open log window for an address, if any.
    virtual CLogController* FindLog(const QString& email) = 0;
};

// The composer's window, as far as the composer reaches it: the boxes OK may open.
class IComposerUi
{
public:
    virtual ~IComposerUi() = default;
    // A warning box: caption and text.
    virtual void Warn(const QString& caption, const QString& text) = 0;
    // "<nick> (<email>) is not online. Would you like to send an offline message?"
    virtual bool AskSendOffline(const QString& nickname, const QString& email) = 0;
};

class CComposer
{
public:
    // contacts: every contact of the contact list once, in check-list order.
    CComposer(IComposerHost& host, IComposerUi& ui, RecipientList contacts, bool bSendIfOffline,
              const QString& quotedText = {});

    // Adds a recipient and sends INCOMING to an address new to this composer.
    void AddRecipient(const QString& email, const QString& nickname);
    // A click on a check-list entry with its state after the click.
    void ClickEntry(int index, bool bChecked);
    void SetSendIfOffline(bool bSend) { m_bSendIfOffline = bSend; }
    bool SendIfOffline() const { return m_bSendIfOffline; }

    const CComposerRecipients& Recipients() const { return m_recipients; }
    QString RecipientLine() const { return m_recipients.RecipientLine(); }
    const QString& QuotedText() const { return m_strQuotedText; }

    enum class OkResult
    {
        StayOpen, // a warning was shown (or the user is not connected); the composer stays
        Sent,     // SENDTOMANY went out; save the geometry and close
        Closed,   // a recipient left the contact list: close without sending
    };
    OkResult Ok(const QString& text);
    // Withdraws every writing notice; the window then closes without saving its geometry.
    void Cancel();

private:
    void PostNotice(const QString& command, const QString& email);

    IComposerHost& m_host;
    IComposerUi& m_ui;
    CComposerRecipients m_recipients;
    bool m_bSendIfOffline;
    QString m_strQuotedText;
};
