#pragma once

// The rows of the Add Names dialog: addresses entered for one group, each looked up with the
// name check, with the nickname the server gave (or the part before the "@" for an address
// that is not registered, which is remembered for the invitation offered afterwards). Done adds
// the rows to the editor's working copy.

#include <QList>
#include <QString>
#include <QStringList>

class CContactEditor;
class INameChecker;

struct AddNamesRow
{
    QString m_strNickname;
    QString m_strEmail;
    friend bool operator==(const AddNamesRow&, const AddNamesRow&) = default;
};

class CAddNamesList
{
public:
    CAddNamesList(const CContactEditor& editor, const QString& group);

    enum class AddOutcome
    {
        Added,
        Invalid,        // no "@": "Please enter a valid email address."
        AlreadyEntered, // "You have already entered this email."
        Cancelled,      // the user cancelled the name check: nothing added
    };
    // The text is taken trimmed and in lower case.
    AddOutcome Add(const QString& text, INameChecker& checker);
    // Removes the rows of that address and forgets it as unregistered.
    void Delete(const QString& text);
    // A nickname edited in place is taken as typed.
    void SetNickname(const QString& email, const QString& nickname);

    // Sorted by nickname, ignoring case; equal nicknames in the order entered.
    const QList<AddNamesRow>& Rows() const { return m_listRows; }
    // The unregistered addresses still listed, in the order entered.
    const QStringList& Unregistered() const { return m_listUnregistered; }

    // Adds every row the group does not hold yet, in list order; gives the address of the last
    // one added (empty when none was).
    QString Done(CContactEditor& editor) const;

    static QString Normalised(const QString& text) { return text.trimmed().toLower(); }

private:
    void Insert(const AddNamesRow& row);

    const CContactEditor& m_editor;
    QString m_strGroup;
    QList<AddNamesRow> m_listRows;
    QStringList m_listUnregistered;
};
