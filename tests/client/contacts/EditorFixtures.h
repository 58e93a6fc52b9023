/*
 * Lets the editor's windows run with no server and nobody to answer. A test sets the tables,
 * scripted answers and find function first, drives the editor, then reads the record lists. Name
 * checks still go through the real NameCheck::Interpret, so only the raw answer is made up.
 */
#pragma once

// A recording host for the contact list editor's windows: name checks answered from a table,
// questions answered from a script, every question, message and invitation kept.

#include "WhenModal.h"

#include "contacts/editor/EditorHost.h"

#include <QHash>

#include <functional>

class RecordingEditorHost : public IContactEditorHost
{
public:
    // A cancelled address wins over a registered one and gives Interpret no answer at all. An
    // address in neither table gets a default-built answer, without FOUND.
    NameCheckResult CheckName(const QString& email) override
    {
        m_listChecked << email;
        if (m_listCancel.contains(email))
            return NameCheck::Interpret(email, std::nullopt);
        NameCheckAnswer answer;
        if (m_registered.contains(email)) {
            answer.m_strStatus = QStringLiteral("FOUND");
            answer.m_strNickname = m_registered.value(email);
        }
        return NameCheck::Interpret(email, answer);
    }
    void EmailNewPeople(const QStringList& addresses) override { m_listInvited << addresses; }
    void RunFind(IEditorBinding& editor) override
    {
        ++m_nFinds;
        if (m_fnFind)
            m_fnFind(editor);
    }
    bool AskYesNo(const QString& text, bool) override
    {
        m_listAsked << text;
        // Each scripted answer is used once; with {false} the first question gets No and later
        // ones m_bDefaultAnswer.
        return m_listAnswers.isEmpty() ? m_bDefaultAnswer : m_listAnswers.takeFirst();
    }
    void ShowMessage(const QString& text) override { m_listMessages << text; }

    QHash<QString, QString> m_registered; // address -> nickname
    QStringList m_listCancel;
    QStringList m_listChecked;
    QList<QStringList> m_listInvited;
    std::function<void(IEditorBinding&)> m_fnFind;
    int m_nFinds = 0;
    QList<bool> m_listAnswers;
    bool m_bDefaultAnswer = true;
    QStringList m_listAsked;
    QStringList m_listMessages;
};
