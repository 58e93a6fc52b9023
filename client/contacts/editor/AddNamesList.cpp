/*
 * Collects addresses for one group as sorted rows that stay apart from the editor until Done. Add
 * normalises the text, turns away duplicates and asks the checker for a nickname before Insert
 * places the row; Delete and SetNickname then find rows by the normalised address. Done offers the
 * rows to the editor's AddName, which records them as pending changes.
 */
#include "contacts/editor/AddNamesList.h"

#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/NameCheck.h"

#include <algorithm>

CAddNamesList::CAddNamesList(const CContactEditor& editor, const QString& group)
    : m_editor(editor), m_strGroup(group)
{
}

CAddNamesList::AddOutcome CAddNamesList::Add(const QString& text, INameChecker& checker)
{
    const QString email = Normalised(text);
    if (!email.contains(QLatin1Char('@')))
        return AddOutcome::Invalid;
    const bool listed =
        std::any_of(m_listRows.begin(), m_listRows.end(),
                    [&](const AddNamesRow& row) { return row.m_strEmail == email; });
    if (listed || m_editor.GroupHolds(m_strGroup, email))
        return AddOutcome::AlreadyEntered;
    // Comes after the duplicate tests, so a repeated address costs no lookup.
    const NameCheckResult check = checker.CheckName(email);
    if (check.m_bCancelled)
        return AddOutcome::Cancelled;
    if (!check.m_bRegistered)
        m_listUnregistered.append(email);
    Insert(AddNamesRow{check.m_strNickname, email});
    return AddOutcome::Added;
}

void CAddNamesList::Insert(const AddNamesRow& row)
{
    // Stopping at the first strictly greater nickname keeps ties in entry order: "Bob" entered
    // after "bob" lands behind it.
    const auto at = std::find_if(m_listRows.begin(), m_listRows.end(), [&](const AddNamesRow& r) {
        return CContactList::CompareNames(r.m_strNickname, row.m_strNickname) > 0;
    });
    m_listRows.insert(at, row);
}

void CAddNamesList::Delete(const QString& text)
{
    const QString email = Normalised(text);
    m_listRows.removeIf([&](const AddNamesRow& row) { return row.m_strEmail == email; });
    m_listUnregistered.removeAll(email);
}

void CAddNamesList::SetNickname(const QString& email, const QString& nickname)
{
    const auto at = std::find_if(m_listRows.begin(), m_listRows.end(),
                                 [&](const AddNamesRow& r) { return r.m_strEmail == email; });
    if (at == m_listRows.end())
        return;
    // Built before the erase, since email may refer into the row being removed.
    const AddNamesRow row{nickname, email};
    m_listRows.erase(at);
    Insert(row);
}

QString CAddNamesList::Done(CContactEditor& editor) const
{
    QString last;
    for (const AddNamesRow& row : m_listRows) {
        // AddName refuses an address the group already holds, so last names a row really added.
        if (editor.AddName(m_strGroup, row.m_strEmail, row.m_strNickname))
            last = row.m_strEmail;
    }
    return last;
}
