/*
 * Carries the controller's requests to the screen and returns the user's answers. Attach() has to
 * come before ShowTransferWindow(), which does nothing without a controller. The dialog deletes
 * itself after closing and the QPointer then falls to null, so the next request builds a fresh
 * one. The question, the save dialog and the boxes take their parent from Owner() and hold the
 * caller until the user answers.
 */
#include "filexfer/widgets/FileTransferWindows.h"

#include "contacts/widgets/AlertDlg.h"
#include "filexfer/FileTransferTexts.h"
#include "filexfer/widgets/FileTransferDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

CFileTransferWindows::CFileTransferWindows(QObject* parent) : QObject(parent) {}

// Deleting a widget sends no close event, so the dialog's closeEvent() and its call to the
// controller are skipped.
CFileTransferWindows::~CFileTransferWindows()
{
    // Gone with the program: the window must not cancel through a controller that is going.
    delete m_pWindow;
}

void CFileTransferWindows::Attach(CFileTransferController& transfers)
{
    m_pTransfers = &transfers;
}

CFileTransferDlg* CFileTransferWindows::Window() const
{
    return m_pWindow;
}

QWidget* CFileTransferWindows::Owner() const
{
    if (m_pWindow && m_pWindow->isVisible())
        return m_pWindow;
    return m_pOwner ? m_pOwner->window() : nullptr;
}

void CFileTransferWindows::ShowTransferWindow()
{
    if (!m_pTransfers)
        return;
    // A top-level window of its own: it stays up when the main window hides to the tray.
    if (!m_pWindow)
        m_pWindow = new CFileTransferDlg(*m_pTransfers);
    m_pWindow->show();
    m_pWindow->raise();
    m_pWindow->activateWindow();
}

void CFileTransferWindows::CloseWindow()
{
    if (m_pWindow)
        m_pWindow->close();
}

bool CFileTransferWindows::AskAcceptOffer(const QString& question)
{
    CAlertDlg dlg(Owner(), FileTransferText::Caption(), question);
    // Only Ok accepts the offer; any other way out of the box counts as a refusal.
    return dlg.Run() == CAlertDlg::Ok;
}

QString CFileTransferWindows::ChooseSavePath(const QString& folder, const QString& proposedName,
                                             bool askOverwrite)
{
    // Only the last part of the proposed name is joined to the folder: "/data" and "a/b.txt" start
    // at "/data/b.txt". Without a folder the name is used as it stands. A cancelled dialog returns
    // an empty string.
    const QString start =
        folder.isEmpty() ? proposedName : QDir(folder).filePath(QFileInfo(proposedName).fileName());
    return QFileDialog::getSaveFileName(
        Owner(), FileTransferText::SaveCaption(), start, FileTransferText::SaveFilter(), nullptr,
        askOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

void CFileTransferWindows::ShowWarning(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning,
                    caption.isEmpty() ? QCoreApplication::applicationName() : caption, text,
                    QMessageBox::Ok, Owner());
    box.exec();
}

void CFileTransferWindows::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, Owner());
    box.exec();
}
