#pragma once

// "Change Password": the old password must be the one of the current sign-on and the new one
// must not be empty; then NEWPASSWORD goes to the server (no answer is awaited).

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

#include <functional>

class QLineEdit;

class CChangePasswordDlg : public CBaseDlg
{
    Q_OBJECT
public:
    // change(old, new) sends the change and updates the remembered password.
    CChangePasswordDlg(QString currentPassword,
                       std::function<void(const QString&, const QString&)> change,
                       QWidget* parent = nullptr);

    QLineEdit* OldEdit() const { return m_pOld; }
    QLineEdit* NewEdit() const { return m_pNew; }

public Q_SLOTS:
    void accept() override;

private:
    QString m_strCurrent;
    std::function<void(const QString&, const QString&)> m_fnChange;
    QLineEdit* m_pOld = nullptr;
    QLineEdit* m_pNew = nullptr;
};
