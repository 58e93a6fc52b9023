#pragma once

// "Create Conference": a name, a password for a private conference, and the type. It opens
// with "Public" chosen and the password greyed; a public conference has no password.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

class QLabel;
class QLineEdit;
class QRadioButton;

class CCreateConferenceDlg : public CBaseDlg
{
    Q_OBJECT

public:
    explicit CCreateConferenceDlg(QWidget* parent = nullptr);

    QString Name() const;
    // Empty for a public conference, whatever was typed.
    QString Password() const;
    bool IsPublic() const;

    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QRadioButton* PublicButton() const { return m_pPublic; }
    QRadioButton* PrivateButton() const { return m_pPrivate; }

private:
    void OnType();

    QLineEdit* m_pName = nullptr;
    QLabel* m_pPasswordLabel = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QRadioButton* m_pPublic = nullptr;
    QRadioButton* m_pPrivate = nullptr;
};
