/*
 * Connects the contact editor, the name check and the exchange of groups with the session and the
 * windows. The user flows run modal windows, during which the session can end or change hands, so
 * they note the user's address at the start and compare it through StillSignedOnAs before changing
 * the model or posting the result. CheckName posts a request and waits in the session's dialog
 * until OnCheckNameResult closes it. Received groups are queued by the packet handler and shown
 * later, one after another.
 */
#include "contacts/editor/ContactEditorController.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/ContactEditorUi.h"
#include "contacts/editor/EditorTexts.h"
#include "core/MessageId.h"
#include "session/SessionLink.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcContactEditor, "qv.contacts.editor", QtWarningMsg)

using GroupExchange::ReceivedGroup;

// The find window over a working copy whose editor window is not shown (find mode).
class CContactEditorController::CCopyBinding : public IEditorBinding
{
public:
    CCopyBinding(CContactEditorController& owner, CContactEditor& editor)
        : m_owner(owner), m_editor(editor)
    {
    }
    std::optional<QString> ChooseGroup() override
    {
        return m_owner.m_ui.ChooseGroup(m_editor, QString(), m_owner);
    }
    void AddFound(const QString& group, const QList<GroupMember>& users) override
    {
        m_editor.AddFound(group, users, m_owner);
    }

private:
    CContactEditorController& m_owner;
    CContactEditor& m_editor;
};

// One group on its way out: first whom to, then the group itself.
class CContactEditorController::CGroupSending : public IGroupRecipientsHandler,
                                                public IGroupEditHandler
{
public:
    // The group is copied and the user noted now, so both windows work on the state at the start
    // and OnGroupOk can tell whether the session is still the same.
    CGroupSending(CContactEditorController& owner, const GroupSnapshot& group)
        : m_owner(owner), m_group(group), m_strUser(owner.m_session.UserEmail())
    {
    }

    bool OnRecipientsChosen(const QStringList& emails) override
    {
        // A yes to the question returns false and nothing is sent; a no returns true, the same
        // result as after a completed choice.
        if (emails.isEmpty())
            return !m_owner.AskYesNo(EditorText::NoRecipientQuestion());
        // Stored before the second window opens: that window runs inside this call with the same
        // object as its handler, and OnGroupOk reads the recipients from here.
        m_listRecipients = emails;
        QList<GroupMember> members;
        for (const ContactInfo& contact : m_group.m_listContacts)
            members.append({contact.m_strEmail, contact.m_strNickname});
        m_owner.m_ui.RunSendGroupEdit(m_group.m_strName, members, *this);
        return true;
    }

    bool OnGroupOk(const QString& name, const QList<GroupMember>& chosen) override
    {
        if (name.isEmpty())
            return !m_owner.AskYesNo(EditorText::NoGroupNameQuestion());
        // The group is dropped without a message when the user has signed off or another has
        // signed on.
        if (!m_owner.StillSignedOnAs(m_strUser))
            return true;
        for (const auto& packet : GroupExchange::MakeSendGroups(m_listRecipients, name, chosen))
            m_owner.m_session.PostPacket(*packet, 1);
        return true;
    }

    void OnGroupCancel() override {}

private:
    CContactEditorController& m_owner;
    GroupSnapshot m_group;
    QString m_strUser;
    QStringList m_listRecipients;
};

// One group received, while its window is open.
class CContactEditorController::CGroupReceipt : public IGroupEditHandler
{
public:
    CGroupReceipt(CContactEditorController& owner, const ReceivedGroup& group)
        : m_owner(owner), m_group(group), m_strUser(owner.m_session.UserEmail())
    {
    }

    bool OnGroupOk(const QString& name, const QList<GroupMember>& chosen) override
    {
        if (name.isEmpty())
            return !m_owner.AskYesNo(EditorText::EmptyReceivedName(), false);
        // A group of the session that has ended would go out to whoever signs on next.
        if (!m_owner.StillSignedOnAs(m_strUser))
            return true;
        CContactList& contacts = m_owner.m_contacts;
        // AddGroup does the test and the creation in one step, so the merge question appears only
        // when it returns false. A no ends here, before any member is added.
        if (!contacts.AddGroup(name, true) && !m_owner.AskYesNo(EditorText::MergeQuestion(), false))
            return true;
        // The members enter the model here, while the messages for them are only built; they are
        // posted after the confirmation.
        auto packets = GroupExchange::AddMembers(contacts, name, chosen);
        m_owner.Confirm(m_group, true);
        m_owner.m_session.PostBatch(std::move(packets));
        return true;
    }

    void OnGroupCancel() override
    {
        // Closing the window counts as a refusal, but one that may be sent only in the session
        // that received the group.
        if (m_owner.StillSignedOnAs(m_strUser))
            m_owner.Confirm(m_group, false);
    }

private:
    CContactEditorController& m_owner;
    ReceivedGroup m_group;
    QString m_strUser;
};

CContactEditorController::CContactEditorController(ISessionLink& session, CContactList& contacts,
                                                   IContactEditorUi& ui, QObject* parent)
    : QObject(parent), m_session(session), m_contacts(contacts), m_ui(ui)
{
    m_session.SetCommandHandler(Command::CheckNameResult,
                                [this](const Packet& p) { OnCheckNameResult(p); });
    m_session.SetCommandHandler(Command::SendGroup, [this](const Packet& p) { OnSendGroup(p); });
    // An answer due to a connection that is gone never comes.
    connect(&m_session.Events(), &CSessionEvents::connectionLost, this,
            [this] { ForgetPendingChecks(); });
    // Waiting groups belong to the user who received them, so they go with the session. A lost
    // connection alone leaves them in the queue.
    connect(&m_session.Events(), &CSessionEvents::sessionEnded, this, [this] {
        ForgetPendingChecks();
        m_listWaitingGroups.clear();
    });
}

CContactEditorController::~CContactEditorController() = default;

bool CContactEditorController::StillSignedOnAs(const QString& email) const
{
    // Both parts are needed: the first fails after a sign-off, the second when someone else has
    // signed on. The same user signed on again passes.
    return m_session.IsSignedOn() && m_session.UserEmail() == email;
}

// --- The editor ----------------------------------------------------------------------------------

void CContactEditorController::OpenContactListEditor(EditorMode mode, const QString& email)
{
    // The list to edit is the signed-on user's: signed off, the login dialog comes first.
    if (!m_session.IsSignedOn()) {
        // During a reconnection no login is asked for and the request simply ends.
        if (!m_session.IsReconnecting())
            m_session.AskSignOn();
        return;
    }
    // Taken together with the snapshot, before any window opens, so Commit can tell whose list was
    // edited.
    const QString user = m_session.UserEmail();
    CContactEditor editor(m_contacts.GetGroupSnapshots());
    switch (mode) {
    case EditorMode::Normal:
        // Only this mode can leave without a commit. The other two reach Commit even when nothing
        // was chosen, and the editor then gives five messages with no entries.
        if (!m_ui.RunContactListEditor(editor, *this))
            return;
        break;
    case EditorMode::Find: {
        CCopyBinding binding(*this, editor);
        m_ui.RunFind(binding);
        break;
    }
    case EditorMode::AddAddress:
        AddAddress(editor, email);
        break;
    }
    Commit(editor, user);
}

void CContactEditorController::AddAddress(CContactEditor& editor, const QString& email)
{
    const std::optional<QString> group = m_ui.ChooseGroup(editor, QString(), *this);
    if (!group)
        return;
    const NameCheckResult check = CheckName(email);
    // AddName would refuse a held address by itself; the test is here to tell the user why nothing
    // is added.
    if (editor.GroupHolds(*group, email)) {
        ShowMessage(EditorText::AlreadyAdded());
        return;
    }
    editor.AddName(*group, email, check.m_strNickname);
}

void CContactEditorController::Commit(CContactEditor& editor, const QString& forUser)
{
    // The model was emptied at sign-off; the changes belong to a session that is gone.
    if (!StillSignedOnAs(forUser))
        return;
    // The editor's Commit changes the model while it builds the messages, so the session test has
    // to stand before this call and not just before the posting.
    m_session.PostBatch(editor.Commit(m_contacts));
}

// --- Name checks ---------------------------------------------------------------------------------

NameCheckResult CContactEditorController::CheckName(const QString& email)
{
    // Cleared before the request goes out, so a reply to an earlier check cannot pass for this
    // one.
    m_bReplied = false;
    m_session.PostPacket(*NameCheck::MakeCheckName(email), 1);
    // The dialog can also be closed by another handler, as CNicknameUpdate does, so its end alone
    // does not prove that an answer came. Without one, the answer is still due and is counted, to
    // be skipped when it arrives.
    if (!m_session.RunWaitDialog() || !m_bReplied) {
        ++m_nStaleAnswers;
        return NameCheck::Interpret(email, std::nullopt);
    }
    return NameCheck::Interpret(email, m_lastAnswer);
}

void CContactEditorController::OnCheckNameResult(const Packet& packet)
{
    m_lastAnswer = NameCheck::ReadAnswer(packet);
    // This relies on answers coming in the order of the requests. If the check of A was given up
    // and B is now being checked, the count is 1: the first answer is A's, takes it to 0 and
    // leaves the dialog open, and the second one ends B's wait. A skipped answer still overwrites
    // m_lastAnswer, which does no harm because CheckName reads it only once m_bReplied is set.
    if (m_nStaleAnswers > 0) {
        --m_nStaleAnswers;
        return;
    }
    m_bReplied = true;
    m_session.CloseWaitDialog();
}

void CContactEditorController::EmailNewPeople(const QStringList& addresses)
{
    m_session.PostPacket(*NameCheck::MakeEmailNewPeople(addresses), 1);
}

void CContactEditorController::RunFind(IEditorBinding& editor)
{
    m_ui.RunFind(editor);
}

bool CContactEditorController::AskYesNo(const QString& text, bool bQuestionIcon)
{
    return m_ui.AskYesNo(text, bQuestionIcon);
}

void CContactEditorController::ShowMessage(const QString& text)
{
    m_ui.ShowMessage(text);
}

// --- Group exchange ------------------------------------------------------------------------------

void CContactEditorController::SendGroup(const GroupSnapshot& group)
{
    QList<ContactInfo> online;
    for (const ContactInfo& contact : m_contacts.GetUniqueContacts()) {
        if (contact.m_bOnline)
            online.append(contact);
    }
    // Lives on the stack, so RunSendGroup has to finish with the handler before it returns.
    CGroupSending sending(*this, group);
    m_ui.RunSendGroup(online, sending);
}

void CContactEditorController::OnSendGroup(const Packet& packet)
{
    // The group now on screen has already left the queue and does not count towards the limit.
    if (m_listWaitingGroups.size() >= kMaxWaitingGroups) {
        qCWarning(lcContactEditor)
            << "group from" << packet.m_strFrom << "dropped: too many groups wait for the user";
        return;
    }
    m_listWaitingGroups.push_back(GroupExchange::ReadReceivedGroup(packet));
    // The questions and the window are modal: they open after the packet has been handled,
    // so the packets behind it (the NEXTPREF of the batch, above all) keep flowing.
    QMetaObject::invokeMethod(this, &CContactEditorController::ReceiveWaitingGroups,
                              Qt::QueuedConnection);
}

void CContactEditorController::ReceiveWaitingGroups()
{
    // One group at a time; those that come meanwhile wait for it.
    if (m_bReceiving)
        return;
    // A modal window keeps handling events, so this method can be called again while Receive runs.
    // That call returns at once, and the loop below picks up its group.
    m_bReceiving = true;
    // The controller can be destroyed while a window is open; after Receive, no member may be
    // touched until this pointer has been tested.
    const QPointer<CContactEditorController> self(this);
    while (!m_listWaitingGroups.empty()) {
        // Moved out and removed before the window opens, because the end of the session clears the
        // queue and would destroy a group still being read from it.
        const ReceivedGroup group = std::move(m_listWaitingGroups.front());
        m_listWaitingGroups.pop_front();
        Receive(group);
        if (!self)
            return;
    }
    m_bReceiving = false;
}

void CContactEditorController::Receive(const ReceivedGroup& group)
{
    const QString user = m_session.UserEmail();
    // A sender who is not among the contacts gives an empty nickname for the question.
    const std::optional<ContactInfo> sender = m_contacts.FindContact(group.m_strSender, QString());
    const QString question =
        GroupExchange::AcceptQuestion(group, sender ? sender->m_strNickname : QString());
    const bool accepted = AskYesNo(question);
    // Tested before the answer is looked at, so that not even a refusal goes out under another
    // user's session.
    if (!StillSignedOnAs(user))
        return;
    if (!accepted) {
        Confirm(group, false);
        return;
    }
    // From here the receipt sends the confirmation, from OnGroupOk or OnGroupCancel, so none is
    // posted after the window closes.
    CGroupReceipt receipt(*this, group);
    m_ui.RunReceiveGroup(group, receipt);
}

void CContactEditorController::Confirm(const ReceivedGroup& group, bool bAdded)
{
    m_session.PostPacket(*GroupExchange::MakeConfirmation(group, bAdded, MakeMessageId()), 1);
}
