/*
 * Builds the form for a new conference and hands the answers back through its accessors. The
 * choice between Public and Private drives the form: each change runs OnType, which enables the
 * password field and its label for a private conference only. Nothing here checks the name, so an
 * empty one reaches the caller as typed.
 */
#include "conference/widgets/CreateConferenceDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

CCreateConferenceDlg::CCreateConferenceDlg(QWidget* parent) : CBaseDlg(parent)
{
    setWindowTitle(tr("Create Conference"));
    m_pName = new QLineEdit(this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPublic = new QRadioButton(tr("Public"), this);
    m_pPrivate = new QRadioButton(tr("Private"), this);
    m_pPublic->setChecked(true);
    // The two buttons exclude each other, so choosing Private toggles Public off and this one
    // connection covers both directions.
    connect(m_pPublic, &QRadioButton::toggled, this, &CCreateConferenceDlg::OnType);

    auto* type = new QHBoxLayout;
    type->addWidget(m_pPublic);
    type->addWidget(m_pPrivate);
    type->addStretch();
    auto* form = new QFormLayout(this);
    form->addRow(tr("Conference Name:"), m_pName);
    m_pPasswordLabel = new QLabel(tr("Password (not required):"), this);
    m_pPasswordLabel->setBuddy(m_pPassword);
    form->addRow(m_pPasswordLabel, m_pPassword);
    form->addRow(tr("Type:"), type);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // The first state is set by hand, and only here, because OnType uses the password label as
    // well as the field.
    OnType();
}

void CCreateConferenceDlg::OnType()
{
    const bool bPrivate = !m_pPublic->isChecked();
    m_pPassword->setEnabled(bPrivate);
    m_pPasswordLabel->setEnabled(bPrivate);
}

QString CCreateConferenceDlg::Name() const
{
    return m_pName->text();
}

QString CCreateConferenceDlg::Password() const
{
    // Switching to Public only disables the field and leaves its text in place, so the text is
    // dropped here; switching back to Private makes it count again.
    return IsPublic() ? QString() : m_pPassword->text();
}

bool CCreateConferenceDlg::IsPublic() const
{
    return m_pPublic->isChecked();
}
