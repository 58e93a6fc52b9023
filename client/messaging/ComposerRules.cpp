/*
 * Holds the decisions behind the composer as plain functions, plus the class that tracks who is
 * chosen. CComposerRecipients keeps check marks parallel to the contacts and a separate list for
 * outside addresses; its Checked() and Added() lists feed validation, the presence check and the
 * address list. MakeSendToMany() then wraps the finished body with those addresses. Nothing here
 * sends or shows anything: results go back to the caller.
 */
#include "messaging/ComposerRules.h"

#include <algorithm>

QString MakeRecipientLine(const RecipientList& checked, const RecipientList& added)
{
    QString line;
    for (const RecipientList* list : {&checked, &added}) {
        for (const Recipient& r : *list) {
            // Each name brings its own space on both sides, so "Ann" and "Bob" give " Ann  Bob "
            // with two spaces between them.
            line += QLatin1Char(' ') + r.m_strNickname + QLatin1Char(' ');
        }
    }
    return line;
}

ComposerCheck ValidateComposer(const QString& text, const RecipientList& checked,
                               const RecipientList& added)
{
    // White space alone would arrive as an empty window.
    if (text.trimmed().isEmpty()) {
        return ComposerCheck::BlankMessage;
    }
    if (checked.isEmpty() && added.isEmpty()) {
        return ComposerCheck::NoRecipients;
    }
    return ComposerCheck::Ok;
}

OfflineCheck CheckOfflineRecipients(const RecipientList& checked, bool bSendIfOffline,
                                    const PresenceLookup& presence)
{
    OfflineCheck result;
    // For A offline, B online, C gone and D offline, without bSendIfOffline, the result is
    // offlineToAsk {0} and nGoneIndex 2; D is not looked up. With bSendIfOffline the loop still
    // runs, because a missing contact has to be found either way.
    for (int i = 0; i < checked.size(); ++i) {
        const RecipientPresence p = presence(checked[i].m_strEmail);
        if (p == RecipientPresence::NotAContact) {
            result.nGoneIndex = i;
            break;
        }
        if (p == RecipientPresence::Offline && !bSendIfOffline) {
            result.offlineToAsk.append(i);
        }
    }
    return result;
}

QStringList SendToManyAddresses(const RecipientList& checked, const RecipientList& added)
{
    QStringList addresses;
    // Repeated addresses are not filtered here; AddRecipient() already keeps an outside address
    // from matching a contact or an earlier added one.
    for (const RecipientList* list : {&checked, &added}) {
        for (const Recipient& r : *list) {
            if (!r.m_strEmail.isEmpty()) {
                addresses.append(r.m_strEmail);
            }
        }
    }
    return addresses;
}

bool SameAddress(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool MarksPending(const QString& recipient, const QString& ownEmail)
{
    return !SameAddress(recipient, ownEmail);
}

void AddPacketParam(Packet& packet, const Packet& nested)
{
    QByteArray wire;
    nested.MakeBuffer(wire);
    packet.AddParam("binary", qint32(wire.size()), wire.constData());
}

std::unique_ptr<Packet> MakeSendToMany(const QStringList& addresses, const Packet& body)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("SENDTOMANY"));
    // The addresses go in before the body, so the "binary" parameter is the last one.
    for (const QString& address : addresses) {
        packet->AddStringParam(address);
    }
    AddPacketParam(*packet, body);
    return packet;
}

// m_contacts is declared before m_checked and is therefore filled when its size is read; swapping
// the two declarations would break this. Both lists keep the same length from then on.
CComposerRecipients::CComposerRecipients(RecipientList contacts)
    : m_contacts(std::move(contacts)), m_checked(m_contacts.size(), false)
{
}

int CComposerRecipients::ContactIndex(const QString& email) const
{
    for (int i = 0; i < m_contacts.size(); ++i) {
        if (SameAddress(m_contacts[i].m_strEmail, email)) {
            return i;
        }
    }
    return -1;
}

// Contacts are searched first, so a contact's address is ticked in the check list and never lands
// in m_added; the nickname passed in is then ignored. With "ann@x" ticked, adding "ANN@X" returns
// false and no second notice follows.
bool CComposerRecipients::AddRecipient(const QString& email, const QString& nickname)
{
    const int index = ContactIndex(email);
    if (index >= 0) {
        if (m_checked[index]) {
            return false;
        }
        m_checked[index] = true;
        return true;
    }
    const bool known = std::any_of(m_added.begin(), m_added.end(), [&email](const Recipient& r) {
        return SameAddress(r.m_strEmail, email);
    });
    if (known) {
        return false;
    }
    m_added.append({email, nickname});
    return true;
}

CComposerRecipients::WritingNotice CComposerRecipients::ClickEntry(int index, bool bChecked)
{
    if (index < 0 || index >= m_contacts.size()) {
        return WritingNotice::None;
    }
    if (bChecked) {
        // Checking an entry that is already checked gives None, so a repeated click does not
        // announce the writer twice.
        return AddRecipient(m_contacts[index].m_strEmail, m_contacts[index].m_strNickname)
                   ? WritingNotice::Incoming
                   : WritingNotice::None;
    }
    m_checked[index] = false;
    return WritingNotice::CancelIncoming;
}

// Built anew on each call. Positions in the result are not contact indexes: with only the second
// and third contacts checked, the second is at 0.
RecipientList CComposerRecipients::Checked() const
{
    RecipientList checked;
    for (int i = 0; i < m_contacts.size(); ++i) {
        if (m_checked[i]) {
            checked.append(m_contacts[i]);
        }
    }
    return checked;
}

// Clears the mark without reporting a notice to send, unlike ClickEntry(). An address outside the
// contacts is ignored, even if it is in m_added.
void CComposerRecipients::Uncheck(const QString& email)
{
    const int index = ContactIndex(email);
    if (index >= 0) {
        m_checked[index] = false;
    }
}

QStringList CComposerRecipients::Everyone() const
{
    QStringList everyone;
    // The braced list holds copies of both lists until the loop ends, so the temporary from
    // Checked() stays valid.
    for (const RecipientList& list : {Checked(), m_added}) {
        for (const Recipient& r : list) {
            everyone.append(r.m_strEmail);
        }
    }
    return everyone;
}

QString CComposerRecipients::RecipientLine() const
{
    return MakeRecipientLine(Checked(), m_added);
}
