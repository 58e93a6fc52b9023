/*
 * Builds and reads the packets that carry a contact group between users, and words the question
 * and the reply that go with them. An incoming group is read into a ReceivedGroup, which then
 * serves both the question to the user and the confirmation to the sender. When the user takes the
 * group, AddMembers changes the local list and returns the matching server packets. Nothing is
 * sent here: the functions that make packets hand them over to the caller, who owns them.
 */
#include "contacts/editor/GroupExchange.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "contacts/editor/EditorTexts.h"

namespace GroupExchange {

namespace {
// Recipient of the two packets that mirror an added group; SENDGROUP and the confirmation are
// addressed to a user instead.
const QString kServer = QStringLiteral("SERVER");
}

QString MemberLine(const QString& nickname, const QString& email)
{
    return nickname + QStringLiteral(" (") + email + QStringLiteral(") ");
}

std::vector<std::unique_ptr<Packet>> MakeSendGroups(const QStringList& recipients,
                                                    const QString& name,
                                                    const QList<GroupMember>& members)
{
    std::vector<std::unique_ptr<Packet>> packets;
    for (const QString& recipient : recipients) {
        auto packet = std::make_unique<Packet>();
        packet->AddHeader(recipient, QStringLiteral("SENDGROUP"));
        packet->AddStringParam(name);
        for (const GroupMember& member : members) {
            // Address first, then nickname: ReadReceivedGroup takes the pairs in this same order,
            // so the two must change together.
            packet->AddStringParam(member.m_strEmail);
            packet->AddStringParam(member.m_strNickname);
        }
        packets.push_back(std::move(packet));
    }
    return packets;
}

ReceivedGroup ReadReceivedGroup(const Packet& sendGroup)
{
    ReceivedGroup group;
    group.m_strSender = sendGroup.m_strFrom;
    group.m_strName = sendGroup.GetStringAtIndex(0);
    // Members start at index 1, after the name, and a pair is read only if both halves exist. With
    // four parameters, i = 1 gives one member, and i = 3 stops the loop because 4 is not below 4.
    // The size test caps what a sender can put in: of 1250 pairs the first 1000 are kept.
    for (int i = 1;
         i + 1 < sendGroup.ParamCount() && group.m_listMembers.size() < kMaxSelectedLines; i += 2)
        group.m_listMembers.append(
            GroupMember{sendGroup.GetStringAtIndex(i), sendGroup.GetStringAtIndex(i + 1)});
    return group;
}

QString AcceptQuestion(const ReceivedGroup& group, const QString& senderNickname)
{
    return senderNickname.isEmpty()
               ? EditorText::GroupFromAddress(group.m_strSender, group.m_strName)
               : EditorText::GroupFromContact(senderNickname, group.m_strSender, group.m_strName);
}

QString ConfirmationText(const QString& groupName, bool bAdded)
{
    // Sent to the other user as it stands: it is a message of the protocol, not of this window.
    return (bAdded ? QStringLiteral("Auto-Confirmation: I have added the \"")
                   : QStringLiteral("Auto-Confirmation: I did not add the \"")) +
           groupName + QStringLiteral("\" group.");
}

std::unique_ptr<Packet> MakeConfirmation(const ReceivedGroup& group, bool bAdded,
                                         const QString& messageId)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(group.m_strSender, QStringLiteral("MESSAGE"));
    packet->AddStringParam(messageId);
    // Holds the second place, so that the text stays the third parameter.
    packet->AddStringParam(QString());
    packet->AddStringParam(ConfirmationText(group.m_strName, bAdded));
    return packet;
}

std::vector<std::unique_ptr<Packet>> AddMembers(CContactList& contacts, const QString& name,
                                                const QList<GroupMember>& chosen)
{
    // Opened before the first AddContact and held until the function returns, so it spans all the
    // changes to the list.
    CContactList::UpdateBatch batch(contacts);
    auto addGroups = std::make_unique<Packet>();
    addGroups->AddHeader(kServer, QStringLiteral("ADDGROUPS"));
    addGroups->AddStringParam(name);
    addGroups->AddLongParam(1);
    auto addNames = std::make_unique<Packet>();
    addNames->AddHeader(kServer, QStringLiteral("ADDNAMES"));
    // One pass feeds both sides, which keeps the local list and ADDNAMES in step. Two members give
    // six parameters: address, nickname and group, twice. With nobody chosen, both packets are
    // still returned, and ADDNAMES has no parameters.
    for (const GroupMember& member : chosen) {
        contacts.AddContact(name, member.m_strEmail, member.m_strNickname);
        addNames->AddStringParam(member.m_strEmail);
        addNames->AddStringParam(member.m_strNickname);
        addNames->AddStringParam(name);
    }
    std::vector<std::unique_ptr<Packet>> packets;
    packets.push_back(std::move(addGroups));
    packets.push_back(std::move(addNames));
    return packets;
}

} // namespace GroupExchange
