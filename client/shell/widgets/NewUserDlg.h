#pragma once

// "New User Information": the account's fields. Submit hands them to the registration
// (CRegistration), which checks them, sends REGISTER and waits for the answer; the dialog
// closes only when the server accepted the account.

#include <QtWidgets/qtwidgetsglobal.h>

#include "shell/MainWindowRules.h"
#include "ui/BaseDlg.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CNewUserDlg : public CBaseDlg
{
    Q_OBJECT
public:
    using SubmitHandler = std::function<bool(const MainWindowRules::RegistrationFields&)>;

    CNewUserDlg(SubmitHandler submit, QWidget* parent = nullptr);

    MainWindowRules::RegistrationFields Fields() const;
    QString Email() const;
    QString Password() const;

    QLineEdit* EmailEdit() const { return m_pEmail; }
    QLineEdit* NicknameEdit() const { return m_pNickname; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QComboBox* GenderBox() const { return m_pGender; }
    QSpinBox* AgeBox() const { return m_pAge; }
    QPushButton* SubmitButton() const { return m_pSubmit; }

private:
    void OnSubmit();

    SubmitHandler m_fnSubmit;
    QLineEdit* m_pEmail = nullptr;
    QLineEdit* m_pNickname = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QSpinBox* m_pAge = nullptr;
    QLineEdit* m_pCity = nullptr;
    QLineEdit* m_pCompany = nullptr;
    QLineEdit* m_pCounty = nullptr;
    QLineEdit* m_pFirstName = nullptr;
    QComboBox* m_pGender = nullptr;
    QLineEdit* m_pLastName = nullptr;
    QLineEdit* m_pState = nullptr;
    QLineEdit* m_pHomePage = nullptr;
    QPushButton* m_pSubmit = nullptr;
};
