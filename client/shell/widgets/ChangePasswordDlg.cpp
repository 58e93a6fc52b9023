/*
 * Collects the old and the new password and hands both to a callback once the check against the
 * current password finds no problem. The dialog sends and stores nothing itself, and the callback
 * runs while it is still open.
 */
#include "shell/widgets/ChangePasswordDlg.h"

#include "shell/MainWindowRules.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

CChangePasswordDlg::CChangePasswordDlg(QString currentPassword,
                                       std::function<void(const QString&, const QString&)> change,
                                       QWidget* parent)
    : CBaseDlg(parent), m_strCurrent(std::move(currentPassword)), m_fnChange(std::move(change))
{
    setWindowTitle(tr("Change Password"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pOld = new QLineEdit(this);
    m_pOld->setEchoMode(QLineEdit::Password);
    m_pNew = new QLineEdit(this);
    m_pNew->setEchoMode(QLineEdit::Password);
    form->addRow(tr("&Old Password:"), m_pOld);
    form->addRow(tr("&New Password:"), m_pNew);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangePasswordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CChangePasswordDlg::accept()
{
    // A result that holds a value is the text to show; the dialog then stays open with both fields
    // as typed.
    if (const auto problem =
            MainWindowRules::CheckPasswordChange(m_pOld->text(), m_strCurrent, m_pNew->text())) {
        QMessageBox::warning(this, windowTitle(), *problem);
        return;
    }
    // Calling an empty std::function throws, so without a callback the dialog simply closes.
    if (m_fnChange)
        m_fnChange(m_pOld->text(), m_pNew->text());
    CBaseDlg::accept();
}
