/*
 * Each question or message is a modal box built on the stack, so the caller waits until the user
 * closes it.
 */
#include "contacts/widgets/EditorPrompts.h"

#include <QApplication>
#include <QMessageBox>

QString CEditorPrompts::ForDisplay(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QWidget* CEditorPrompts::Owner() const
{
    // Over the window in front (a dialog of the editor), else the owner given.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // m_pOwner is a QPointer: an owner destroyed meanwhile reads as null, and the box then opens
    // without a parent.
    return m_pOwner ? m_pOwner->window() : nullptr;
}

bool CEditorPrompts::AskYesNo(const QString& text, bool bQuestionIcon)
{
    QMessageBox box(bQuestionIcon ? QMessageBox::Question : QMessageBox::NoIcon,
                    QApplication::applicationDisplayName(), ForDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, Owner());
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close box count as No, the one button with the No role, so they give false.
    return box.exec() == QMessageBox::Yes;
}

void CEditorPrompts::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    ForDisplay(text), QMessageBox::Ok, Owner());
    box.exec();
}
