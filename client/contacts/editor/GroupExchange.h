#pragma once

// Handing a whole contact group to other users: SENDGROUP out (one message per recipient, the
// group's name and its members' address and nickname pairs), SENDGROUP in (read, asked about,
// added to the contact list and mirrored to the server), and the "Auto-Confirmation:" message
// that tells the sender what became of it.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CContactList;
class Packet;

struct GroupMember
{
    QString m_strEmail;
    QString m_strNickname;
    friend bool operator==(const GroupMember&, const GroupMember&) = default;
};

// The Send Group window's OK: the chosen contacts' addresses in list order. True closes it.
class IGroupRecipientsHandler
{
public:
    virtual ~IGroupRecipientsHandler() = default;
    virtual bool OnRecipientsChosen(const QStringList& emails) = 0;
};

// The group edit windows (sending and receiving): OK with the name in the field and the
// selected members in list order (true closes the window), and Cancel.
class IGroupEditHandler
{
public:
    virtual ~IGroupEditHandler() = default;
    virtual bool OnGroupOk(const QString& name, const QList<GroupMember>& chosen) = 0;
    virtual void OnGroupCancel() = 0;
};

namespace GroupExchange {

// At most this many selected lines are read from a list, and at most this many members of a
// received group are taken (they are all selected at first).
inline constexpr int kMaxSelectedLines = 1000;

// The line a member or contact stands on in the send and receive lists.
QString MemberLine(const QString& nickname, const QString& email); // "nick (email) "

// One SENDGROUP per recipient, each with the same parameters: the name, then the pairs.
std::vector<std::unique_ptr<Packet>> MakeSendGroups(const QStringList& recipients,
                                                    const QString& name,
                                                    const QList<GroupMember>& members);

struct ReceivedGroup
{
    QString m_strSender; // the from-field
    QString m_strName;   // as received; the confirmations name it so
    QList<GroupMember> m_listMembers;
};
// Parameter 0 the name, then pairs; an unpaired last parameter is left out.
ReceivedGroup ReadReceivedGroup(const Packet& sendGroup);

// The question before the group is shown. With the sender's nickname (a contact who has one):
// "nick (email) is sending you\na group called NAME\n\nDo you want to accept it?"; otherwise
// "email is sending you\na group called NAME.\n\nDo you want to accept it?".
QString AcceptQuestion(const ReceivedGroup& group, const QString& senderNickname);

// The plain message back to the sender: three strings, the message id, an empty one and the
// text that names the group as it was received.
std::unique_ptr<Packet> MakeConfirmation(const ReceivedGroup& group, bool bAdded,
                                         const QString& messageId);
QString ConfirmationText(const QString& groupName, bool bAdded);

// Adds the chosen members to the group (which the caller has made or found) and gives ADDGROUPS
// (name, 1) — sent also for a group that existed — and ADDNAMES with a triple per member, for
// the batch sender. A member already in the group keeps its entry and is sent again.
std::vector<std::unique_ptr<Packet>> AddMembers(CContactList& contacts, const QString& name,
                                                const QList<GroupMember>& chosen);

} // namespace GroupExchange
