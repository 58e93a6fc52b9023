/*
 * Plays the user for the editor core without opening a window. Each Run method calls its handler
 * or function directly and returns when that is done, so a test can check the outcome on the next
 * line. Answers to questions are used up as they are given, while the lists of tries are only read
 * and serve again on a second run.
 */
#pragma once

// The contact list editor's windows, scripted for tests of the core: each runs what the test
// set for it and records what it was shown.

#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditorUi.h"

#include <QStringList>

#include <functional>
#include <optional>

struct ScriptedEditorUi : IContactEditorUi
{
    bool AskYesNo(const QString& text, bool) override
    {
        m_listAsked << text;
        // Yes once the script has run out.
        return m_listAnswers.isEmpty() ? true : m_listAnswers.takeFirst();
    }
    // Kept in the same list as the questions, so a test sees the order in which both appeared.
    void ShowMessage(const QString& text) override { m_listAsked << text; }
    bool RunContactListEditor(CContactEditor& editor, IContactEditorHost& host) override
    {
        ++m_nEditors;
        // With no function set the editor reports false.
        return m_fnEditor ? m_fnEditor(editor, host) : false;
    }
    std::optional<QString> ChooseGroup(CContactEditor&, const QString&, IEditorPrompts&) override
    {
        ++m_nGroupChoices;
        // Empty unless the test sets a group, which stands for no choice made.
        return m_chosenGroup;
    }
    void RunFind(IEditorBinding& editor) override
    {
        ++m_nFinds;
        if (m_fnFind)
            m_fnFind(editor);
    }
    void RunSendGroup(const QList<ContactInfo>& online, IGroupRecipientsHandler& handler) override
    {
        for (const ContactInfo& c : online)
            m_listOnline << c.m_strEmail;
        // Offers each selection until the handler accepts one. If it refuses them all, the method
        // just returns, as there is no cancel call here.
        for (const QStringList& recipients : m_listRecipientTries) {
            if (handler.OnRecipientsChosen(recipients))
                return;
        }
    }
    void RunSendGroupEdit(const QString& name, const QList<GroupMember>& members,
                          IGroupEditHandler& handler) override
    {
        m_strShownName = name;
        // A single OK. Without m_strSendName the shown name goes back unchanged; m_nSkipMembers
        // drops members from the front, so 1 of three leaves the last two.
        handler.OnGroupOk(m_strSendName.value_or(name), members.mid(m_nSkipMembers));
    }
    void RunReceiveGroup(const GroupExchange::ReceivedGroup& group,
                         IGroupEditHandler& handler) override
    {
        m_listReceived << group.m_strName;
        // Each try is a name typed before OK; none left: Cancel.
        for (const QString& name : m_listReceiveTries) {
            if (handler.OnGroupOk(name, group.m_listMembers))
                return;
        }
        handler.OnGroupCancel();
    }

    QList<bool> m_listAnswers;
    QStringList m_listAsked;
    std::function<bool(CContactEditor&, IContactEditorHost&)> m_fnEditor;
    int m_nEditors = 0;
    std::optional<QString> m_chosenGroup;
    int m_nGroupChoices = 0;
    std::function<void(IEditorBinding&)> m_fnFind;
    int m_nFinds = 0;
    QStringList m_listOnline;
    QList<QStringList> m_listRecipientTries;
    QString m_strShownName;
    std::optional<QString> m_strSendName;
    int m_nSkipMembers = 0;
    QStringList m_listReceived;
    QStringList m_listReceiveTries;
};
