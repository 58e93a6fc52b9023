#pragma once

// The contact list editor's and the group exchange's windows as the controller sees them. The
// widget layer implements it; tests record. Every window here is modal.

#include "contacts/editor/EditorHost.h"
#include "contacts/editor/GroupExchange.h"

#include <QList>
#include <QString>

#include <optional>

class CContactEditor;
struct ContactInfo;

class IContactEditorUi : public IEditorPrompts
{
public:
    // The editor window over the working copy; true on OK.
    virtual bool RunContactListEditor(CContactEditor& editor, IContactEditorHost& host) = 0;
    // Select Group bound to the working copy, for a caller that shows no editor window.
    virtual std::optional<QString> ChooseGroup(CContactEditor& editor, const QString& preselect,
                                               IEditorPrompts& prompts) = 0;
    // The find window bound to an editor.
    virtual void RunFind(IEditorBinding& editor) = 0;

    // Group exchange: whom to send to, the group to send, a group received.
    virtual void RunSendGroup(const QList<ContactInfo>& online,
                              IGroupRecipientsHandler& handler) = 0;
    virtual void RunSendGroupEdit(const QString& name, const QList<GroupMember>& members,
                                  IGroupEditHandler& handler) = 0;
    virtual void RunReceiveGroup(const GroupExchange::ReceivedGroup& group,
                                 IGroupEditHandler& handler) = 0;
};
