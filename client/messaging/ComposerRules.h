#pragma once

// The message composer's rules without its window: the recipient line, validation, the
// offline question's inputs and the SENDTOMANY message.

#include "Packet.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

struct Recipient
{
    QString m_strEmail;
    QString m_strNickname;
    bool operator==(const Recipient&) const = default;
};
using RecipientList = QList<Recipient>;

// The message text control holds at most this many characters.
inline constexpr int kMaxMessageLength = 1500;
inline bool ExceedsMessageLimit(qsizetype nLength)
{
    return nLength > kMaxMessageLength;
}

// The composer's recipients: the contacts of its check list, in list order, with their check
// marks, and the recipients from outside the contact list, in the order added.
class CComposerRecipients
{
public:
    explicit CComposerRecipients(RecipientList contacts = {});

    // Checks the contact, or appends an outside address once. True when the address is new
    // to the composer and must be sent INCOMING.
    bool AddRecipient(const QString& email, const QString& nickname);
    // A click on a check-list entry, with its check state after the click. Checking works as
    // AddRecipient; clearing always withdraws the notice, even from an entry that was not
    // checked (the receiver's count never falls below zero).
    enum class WritingNotice
    {
        None,
        Incoming,
        CancelIncoming,
    };
    WritingNotice ClickEntry(int index, bool bChecked);

    const RecipientList& Contacts() const { return m_contacts; }
    bool IsChecked(int index) const { return m_checked.value(index); }
    RecipientList Checked() const; // in check-list order
    const RecipientList& Added() const { return m_added; }
    // After the offline question's No: the contact is left out of this send.
    void Uncheck(const QString& email);
    // Cancel withdraws the writing notice from these, checked contacts first.
    QStringList Everyone() const;
    QString RecipientLine() const;

private:
    int ContactIndex(const QString& email) const;

    RecipientList m_contacts;
    QList<bool> m_checked;
    RecipientList m_added;
};

// " nick " for every checked contact, then every added recipient.
QString MakeRecipientLine(const RecipientList& checked, const RecipientList& added);

enum class ComposerCheck
{
    Ok,
    BlankMessage, // "You may not send a blank message."
    NoRecipients, // "You did not pick any recipients."
};
ComposerCheck ValidateComposer(const QString& text, const RecipientList& checked,
                               const RecipientList& added);

// What the contact list says of a checked recipient when OK is pressed.
enum class RecipientPresence
{
    Online,
    Offline,
    NotAContact, // left the contact list while the composer was open
};
using PresenceLookup = std::function<RecipientPresence(const QString& email)>;

// Which checked recipients the composer must ask about, in order. When a recipient has left
// the contact list, nGoneIndex names it: the composer closes there without sending, and only
// the offline recipients before it are in offlineToAsk. Added recipients are never asked
// about, and nobody is asked when bSendIfOffline is set.
struct OfflineCheck
{
    QList<int> offlineToAsk; // indexes into the checked list
    int nGoneIndex = -1;
};
OfflineCheck CheckOfflineRecipients(const RecipientList& checked, bool bSendIfOffline,
                                    const PresenceLookup& presence);

// The addresses SENDTOMANY carries: checked contacts first, then added ones; empty
// addresses are left out.
QStringList SendToManyAddresses(const RecipientList& checked, const RecipientList& added);

// Whether the sent message is marked as awaiting receipt on this recipient: never on the
// user's own address.
bool MarksPending(const QString& recipient, const QString& ownEmail);

// SENDTOMANY to "SERVER": one string per address, then the body's wire form as "binary".
std::unique_ptr<Packet> MakeSendToMany(const QStringList& addresses, const Packet& body);

// Appends a complete message in wire form as one "binary" parameter.
void AddPacketParam(Packet& packet, const Packet& nested);

// True when two addresses name the same user; header values travel lower-cased.
bool SameAddress(const QString& a, const QString& b);
