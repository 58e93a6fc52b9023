/*
 * Asks for the address and password of a sign-on and, on OK, writes the chosen options to the
 * settings. SetFields only stores the request and OnInitDialog copies it into the controls, so
 * SetFields has to come before the dialog opens. Afterwards the controls hold the current values:
 * Answer reads them, both for accept and for the caller once the dialog has closed.
 */
#include "shell/widgets/LoginDlg.h"

#include "shell/MainWindowRules.h"
#include "core/SettingsStore.h"
#include "shell/ShellTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace MainWindowRules;

CLoginDlg::CLoginDlg(const CSettingsStore& settings, QWidget* parent)
    : CBaseDlg(parent), m_settings(settings)
{
    setWindowTitle(tr("Quorvantis Login"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Quorvantis Network Logon"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* form = new QFormLayout;
    m_pEmail = new QComboBox(this);
    m_pEmail->setEditable(true);
    // With Qt's default policy, Enter would add the typed text to the list, even an address that
    // accept refuses.
    m_pEmail->setInsertPolicy(QComboBox::NoInsert);
    m_pEmail->setMinimumWidth(220);
    // The label names the box; its typing field needs the same name of its own.
    m_pEmail->lineEdit()->setAccessibleName(tr("Email"));
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("&Email:"), m_pEmail);
    form->addRow(tr("&Password:"), m_pPassword);
    layout->addLayout(form);

    m_pSavePassword = new QCheckBox(tr("&Save Password"), this);
    m_pAutoLogon = new QCheckBox(tr("&Auto logon"), this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_pSavePassword);
    boxes->addWidget(m_pAutoLogon);
    boxes->addStretch();
    layout->addLayout(boxes);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pNewUser = buttons->addButton(tr("&New User..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pNewUser, &QPushButton::clicked, this, &CLoginDlg::OnNewUser);
    // Auto logon needs a saved password.
    connect(m_pSavePassword, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_pAutoLogon->setChecked(false);
    });
}

void CLoginDlg::SetFields(const LoginRequest& request, const QStringList& recentUsers)
{
    m_request = request;
    m_listRecentUsers = recentUsers;
}

void CLoginDlg::OnInitDialog()
{
    m_pEmail->clear();
    m_pEmail->addItems(LoginEmailList(m_request.email, m_listRecentUsers));
    if (m_pEmail->count() > 0)
        m_pEmail->setCurrentIndex(0);
    // The request's address wins. With an empty one the field keeps the first entry of the list,
    // or stays empty when the list is empty.
    m_pEmail->setEditText(m_request.email.isEmpty() ? m_pEmail->currentText() : m_request.email);
    // This depends on the stored Save Password setting, not on the check box, which is only filled
    // in below.
    const bool clear =
        LoginClearsPassword(m_request.email, m_settings.Get(SettingKey::SavePassword));
    m_pPassword->setText(clear ? QString() : m_request.password);
    m_pSavePassword->setChecked(m_request.savePassword);
    m_pAutoLogon->setChecked(m_request.autoLogon);
    PutFocus();
}

void CLoginDlg::showEvent(QShowEvent* event)
{
    CBaseDlg::showEvent(event);
    // Once the window is mapped: the focus as on opening, and the dialog to the front.
    QTimer::singleShot(0, this, [this] {
        PutFocus();
        raise();
        activateWindow();
    });
}

void CLoginDlg::PutFocus()
{
    // The choice follows the address in the request, not the text in the box, so an address filled
    // in from the list does not change it.
    if (LoginInitialFocus(m_request.email) == LoginFocus::Email)
        m_pEmail->setFocus(Qt::OtherFocusReason);
    else
        m_pPassword->setFocus(Qt::OtherFocusReason);
}

void CLoginDlg::OnNewUser()
{
    if (!m_fnNewUser)
        return;
    const auto registered = m_fnNewUser();
    // No value means no new account; whatever was typed before stays.
    if (!registered)
        return;
    m_pEmail->setEditText(registered->email);
    m_pPassword->setText(registered->password);
    // Ticking this box leaves Auto logon as it is, because the toggled handler acts only on
    // unticking.
    m_pSavePassword->setChecked(true);
}

LoginAnswer CLoginDlg::Answer() const
{
    // Blanks around the address are dropped, but the password is taken exactly as typed, since a
    // blank may be part of it.
    return {m_pEmail->currentText().trimmed(), m_pPassword->text()};
}

void CLoginDlg::accept()
{
    const LoginAnswer answer = Answer();
    // The server refuses any other shape; saying so here keeps the user in the dialog.
    if (!IsWellFormedAddress(answer.email)) {
        QMessageBox::warning(this, windowTitle(), ShellTexts::ValidEmail());
        m_pEmail->setFocus(Qt::OtherFocusReason);
        return;
    }
    {
        // The inner block ends the writer's life before the password is kept and the dialog
        // closes. The address is written only with Save Password ticked.
        CSettingsWriter writer(m_settings);
        writer.Set(SettingKey::SavePassword, m_pSavePassword->isChecked() ? 1 : 0);
        writer.Set(SettingKey::AutoLogon, m_pAutoLogon->isChecked() ? 1 : 0);
        if (m_pSavePassword->isChecked())
            writer.Set(SettingKey::AutoEmail, answer.email);
    }
    if (m_pSavePassword->isChecked() && m_fnRememberPassword)
        m_fnRememberPassword(answer.password);
    CBaseDlg::accept();
}
