#pragma once

// "Quorvantis Login": the address (with the addresses that signed on here), the password, and
// the Save Password / Auto logon boxes. OK stores the boxes, and with Save Password the
// address and the password, then hands both to the session.

#include <QtWidgets/qtwidgetsglobal.h>

#include "session/SessionUi.h"
#include "ui/BaseDlg.h"

#include <functional>
#include <optional>

class CSettingsStore;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CLoginDlg : public CBaseDlg
{
    Q_OBJECT
public:
    CLoginDlg(const CSettingsStore& settings, QWidget* parent = nullptr);

    // The session's request and its recent users, before the dialog opens.
    void SetFields(const LoginRequest& request, const QStringList& recentUsers);
    // "New User...": runs the registration dialog; its address and password on success.
    void SetNewUserHandler(std::function<std::optional<LoginAnswer>()> handler)
    {
        m_fnNewUser = std::move(handler);
    }
    // Remembers the password in the secret store.
    void SetPasswordKeeper(std::function<void(const QString&)> keeper)
    {
        m_fnRememberPassword = std::move(keeper);
    }

    LoginAnswer Answer() const;

    QComboBox* EmailBox() const { return m_pEmail; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QCheckBox* SavePasswordBox() const { return m_pSavePassword; }
    QCheckBox* AutoLogonBox() const { return m_pAutoLogon; }
    QPushButton* NewUserButton() const { return m_pNewUser; }

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnNewUser();
    void PutFocus();

    const CSettingsStore& m_settings;
    LoginRequest m_request;
    QStringList m_listRecentUsers;
    std::function<std::optional<LoginAnswer>()> m_fnNewUser;
    std::function<void(const QString&)> m_fnRememberPassword;

    QComboBox* m_pEmail = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pSavePassword = nullptr;
    QCheckBox* m_pAutoLogon = nullptr;
    QPushButton* m_pNewUser = nullptr;
};
