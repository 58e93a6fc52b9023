#pragma once

// The contact commands' questions as the program shows them: the away confirmation, message
// boxes and the file-open dialog, each owned by the pane's window. The windows the commands
// open belong to other areas; the composition adds them.

#include "contacts/commands/ContactCommands.h"

#include <QtWidgets/qtwidgetsglobal.h>

#include <QPointer>
#include <QWidget>

class CContactCommandUi : public IContactCommandUi
{
public:
    explicit CContactCommandUi(QWidget* owner) : m_pOwner(owner) {}
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

    bool ConfirmAway(const QString& nickname, const QString& email,
                     const QString& awayMessage) override;
    bool AskYesNo(const QString& text) override;
    void ShowMessage(const QString& text) override;
    QString ChooseFileToSend(const QString& folder) override;

private:
    QWidget* Owner() const;

    QPointer<QWidget> m_pOwner;
};
