/*
 * Builds the sign-up form and, on Submit, gathers the inputs into one RegistrationFields value for
 * the handler given at construction. The handler's result decides what follows: true closes the
 * dialog as accepted, false leaves it open with the entries intact. The address and password can
 * still be read from the inputs after the dialog closes, as long as the object lives.
 */
#include "shell/widgets/NewUserDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

CNewUserDlg::CNewUserDlg(SubmitHandler submit, QWidget* parent)
    : CBaseDlg(parent), m_fnSubmit(std::move(submit))
{
    setWindowTitle(tr("New User Information"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        tr("In order to use Quorvantis, you need to sign up for a free account. Your email "
           "address is used to identify you on the network and your nickname will be displayed "
           "on your friends' lists.\r\n\r\nNOTE: If you already have an account click the "
           "Cancel button."),
        this);
    intro->setWordWrap(true);
    intro->setMinimumWidth(380);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    // Rows appear in the order of these calls. addRow makes the edit the label's buddy, which is
    // what lets the letter after "&" move the focus there; Company, County and Submit use later
    // letters because City and State already take C and S.
    auto line = [this, form](const QString& label) {
        auto* edit = new QLineEdit(this);
        form->addRow(label, edit);
        return edit;
    };
    m_pEmail = line(tr("&Email:"));
    m_pNickname = line(tr("&Nickname:"));
    m_pPassword = line(tr("&Password:"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    // 0 is the age of a user who gives none; the box says so rather than claim a new-born.
    m_pAge = new QSpinBox(this);
    m_pAge->setRange(0, 150);
    m_pAge->setSpecialValueText(tr("Not set"));
    form->addRow(tr("&Age:"), m_pAge);
    m_pCity = line(tr("&City:"));
    m_pCompany = line(tr("C&ompany:"));
    m_pCounty = line(tr("Co&unty:"));
    m_pFirstName = line(tr("&First Name:"));
    m_pGender = new QComboBox(this);
    // Nobody is registered as male without choosing it: the first entry sends no gender.
    m_pGender->addItems({tr("Not set"), tr("Male"), tr("Female")});
    form->addRow(tr("&Gender:"), m_pGender);
    m_pLastName = line(tr("&Last Name:"));
    m_pState = line(tr("&State:"));
    m_pHomePage = line(tr("&Home Page:"));
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    m_pSubmit = buttons->addButton(tr("Su&bmit"), QDialogButtonBox::AcceptRole);
    m_pSubmit->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // Goes to OnSubmit instead of QDialog::accept, so pressing the button does not by itself close
    // the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewUserDlg::OnSubmit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

MainWindowRules::RegistrationFields CNewUserDlg::Fields() const
{
    MainWindowRules::RegistrationFields f;
    f.email = m_pEmail->text().trimmed();
    f.nickname = m_pNickname->text().trimmed();
    // Unlike the address and nickname, the password is taken exactly as typed, since spaces can be
    // part of it.
    f.password = m_pPassword->text();
    f.age = m_pAge->value();
    f.city = m_pCity->text();
    f.company = m_pCompany->text();
    f.county = m_pCounty->text();
    f.firstName = m_pFirstName->text();
    // The server stores the words themselves, whatever language the dialog shows.
    static const QString kGenders[] = {QString(), QStringLiteral("Male"), QStringLiteral("Female")};
    // The index picks the word, so this array must keep the order of the entries added in the
    // constructor: 2 gives "Female". The clamp turns -1, a box with no selection, into 0 and thus
    // an empty gender.
    f.gender = kGenders[std::clamp(m_pGender->currentIndex(), 0, 2)];
    f.lastName = m_pLastName->text();
    f.state = m_pState->text();
    f.homePage = m_pHomePage->text();
    return f;
}

QString CNewUserDlg::Email() const
{
    // Trimmed as in Fields(), so the caller gets the same address that was handed to the handler.
    return m_pEmail->text().trimmed();
}

QString CNewUserDlg::Password() const
{
    return m_pPassword->text();
}

void CNewUserDlg::OnSubmit()
{
    // With no handler set, the dialog simply stays open.
    if (m_fnSubmit && m_fnSubmit(Fields()))
        accept();
}
