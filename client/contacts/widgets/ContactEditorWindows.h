#pragma once

// The contact list editor's and the group exchange's windows as the program shows them, each
// modal over the window in front. The find window belongs to messaging: the composition
// supplies RunFind.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/editor/ContactEditorUi.h"
#include "contacts/widgets/EditorPrompts.h"

class CContactEditorWindows : public IContactEditorUi
{
public:
    explicit CContactEditorWindows(QWidget* owner) : m_prompts(owner), m_pOwner(owner) {}
    void SetOwner(QWidget* owner);

    bool AskYesNo(const QString& text, bool bQuestionIcon = true) override;
    void ShowMessage(const QString& text) override;
    bool RunContactListEditor(CContactEditor& editor, IContactEditorHost& host) override;
    std::optional<QString> ChooseGroup(CContactEditor& editor, const QString& preselect,
                                       IEditorPrompts& prompts) override;
    void RunSendGroup(const QList<ContactInfo>& online, IGroupRecipientsHandler& handler) override;
    void RunSendGroupEdit(const QString& name, const QList<GroupMember>& members,
                          IGroupEditHandler& handler) override;
    void RunReceiveGroup(const GroupExchange::ReceivedGroup& group,
                         IGroupEditHandler& handler) override;

protected:
    // The window a new modal window stands over: the one in front, else the owner.
    QWidget* Parent() const;

private:
    CEditorPrompts m_prompts;
    QPointer<QWidget> m_pOwner;
};
