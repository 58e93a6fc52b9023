#pragma once

// The contact list editor and the group exchange on the session: opens the editor in its three
// modes and sends what it changed as one batch, runs name checks (CHECKNAME, answered by
// CHECKNAMERESULT), asks the server to invite unregistered friends, sends groups and takes the
// groups other users send (SENDGROUP). It installs the handlers of CHECKNAMERESULT and
// SENDGROUP on the session and reaches its windows through IContactEditorUi.

#include "contacts/editor/EditorHost.h"
#include "contacts/editor/GroupExchange.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class CContactEditor;
class CContactList;
class IContactEditorUi;
class ISessionLink;
class Packet;
struct GroupSnapshot;

class CContactEditorController : public QObject, public IContactEditorHost
{
    Q_OBJECT

public:
    CContactEditorController(ISessionLink& session, CContactList& contacts, IContactEditorUi& ui,
                             QObject* parent = nullptr);
    ~CContactEditorController() override;

    enum class EditorMode
    {
        Normal,     // the editor window ("Add" of the pane, "&Add A Friend")
        Find,       // the find window over the working copy ("Find", "&Find A Friend")
        AddAddress, // one address, from a message window's "Add"
    };
    // The editor on a copy of the contact list. Normal mode commits on OK; the other two
    // commit at once, also when the user chose nothing. Signed off, the user is asked to
    // sign on instead.
    void OpenContactListEditor(EditorMode mode, const QString& email = QString());

    // "Send Group" of a group's menu.
    void SendGroup(const GroupSnapshot& group);

    // The last name check answer, kept however late it came.
    const std::optional<NameCheckAnswer>& LastNameCheck() const { return m_lastAnswer; }

    // IContactEditorHost
    NameCheckResult CheckName(const QString& email) override;
    void EmailNewPeople(const QStringList& addresses) override;
    void RunFind(IEditorBinding& editor) override;
    bool AskYesNo(const QString& text, bool bQuestionIcon = true) override;
    void ShowMessage(const QString& text) override;

    void OnCheckNameResult(const Packet& packet);
    void OnSendGroup(const Packet& packet);

    // Received groups waiting for the user beyond this many are dropped (a line in the log).
    static constexpr std::size_t kMaxWaitingGroups = 20;

private:
    class CGroupSending;
    class CGroupReceipt;
    class CCopyBinding;

    void AddAddress(CContactEditor& editor, const QString& email);
    void Commit(CContactEditor& editor, const QString& forUser);
    void ReceiveWaitingGroups();
    void Receive(const GroupExchange::ReceivedGroup& group);
    void Confirm(const GroupExchange::ReceivedGroup& group, bool bAdded);
    bool StillSignedOnAs(const QString& email) const;
    void ForgetPendingChecks() { m_nStaleAnswers = 0; }

    ISessionLink& m_session;
    CContactList& m_contacts;
    IContactEditorUi& m_ui;

    std::optional<NameCheckAnswer> m_lastAnswer;
    bool m_bReplied = false;
    // Answers still due to checks whose wait was cancelled: they must not end a later wait.
    int m_nStaleAnswers = 0;

    std::deque<GroupExchange::ReceivedGroup> m_listWaitingGroups;
    bool m_bReceiving = false;
};
