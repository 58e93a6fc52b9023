#pragma once

// What the contact list editor's windows reach beyond the working copy: the questions and
// messages they show, the name check, the invitation of unregistered friends, and the find
// window. The editor's controller stands behind IContactEditorHost in the program; tests
// record.

#include "contacts/editor/GroupExchange.h"
#include "contacts/editor/NameCheck.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IEditorPrompts
{
public:
    virtual ~IEditorPrompts() = default;
    // Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text, bool bQuestionIcon = true) = 0;
    // One OK button.
    virtual void ShowMessage(const QString& text) = 0;
};

// The contact list editor window as the find window sees it while it is bound to it.
class IEditorBinding
{
public:
    virtual ~IEditorBinding() = default;
    // Select Group bound to the editor: the chosen group, or none.
    virtual std::optional<QString> ChooseGroup() = 0;
    // The users chosen in the find window join the group in the working copy; one already
    // there is offered an update of its nickname. The last one handled is selected.
    virtual void AddFound(const QString& group, const QList<GroupMember>& users) = 0;
};

class IContactEditorHost : public IEditorPrompts, public INameChecker
{
public:
    // EMAILNEWPEOPLE with the addresses, queued.
    virtual void EmailNewPeople(const QStringList& addresses) = 0;
    // The find window, modal, bound to the editor window.
    virtual void RunFind(IEditorBinding& editor) = 0;
};
