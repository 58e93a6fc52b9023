/*
 * Answers the contact commands' questions with modal dialogs that block until the user has chosen,
 * and returns the choice as a plain value. Owner is worked out anew for each dialog.
 */
#include "contacts/widgets/ContactCommandUi.h"

#include "contacts/widgets/AwayConfirmDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

QWidget* CContactCommandUi::Owner() const
{
    // The QPointer turns null once the pane is destroyed; dialogs then open without a parent.
    return m_pOwner ? m_pOwner->window() : nullptr;
}

bool CContactCommandUi::ConfirmAway(const QString& nickname, const QString& email,
                                    const QString& awayMessage)
{
    CAwayConfirmDlg dlg(Owner());
    dlg.SetContact(nickname, email, awayMessage);
    return dlg.exec() == CAwayConfirmDlg::Yes;
}

bool CContactCommandUi::AskYesNo(const QString& text)
{
    // No is the default button, so Return alone does not agree.
    return QMessageBox::question(Owner(), QCoreApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void CContactCommandUi::ShowMessage(const QString& text)
{
    QMessageBox::information(Owner(), QCoreApplication::applicationName(), text);
}

QString CContactCommandUi::ChooseFileToSend(const QString& folder)
{
    // Returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(Owner(), QString(), folder,
                                        ContactCommands::FileDialogFilter());
}
