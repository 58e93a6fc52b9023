/*
 * Declares the user details page, which compares its widgets with the record last loaded to tell
 * whether anything was changed. Unlike the connection page it overrides neither HasDefaults nor
 * Defaults.
 */
#pragma once

// "User": the user's own details on the server (NEWUSERINFO with the "Personal" texts left as
// they are).

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsValues.h"

class QComboBox;
class QLineEdit;

class CUserPage : public CPrefPage
{
    Q_OBJECT
public:
    explicit CUserPage(CPrefsController& prefs, QWidget* parent = nullptr);

    std::optional<Invalid> Validate() const override;
    void Save(PrefPackets& packets) override;
    bool IsChanged() const override { return Current() != m_loaded; }

    // Builds a fresh record from the widgets on each call; IsChanged and Save both rely on it.
    UserFields Current() const;
    QLineEdit* EmailEdit() const { return m_pEmail; }
    QLineEdit* NicknameEdit() const { return m_pNickname; }
    QLineEdit* AgeEdit() const { return m_pAge; }
    QComboBox* GenderBox() const { return m_pGender; }

protected:
    void Load() override;

private:
    QLineEdit* m_pEmail = nullptr;
    QLineEdit* m_pNickname = nullptr;
    QLineEdit* m_pFirstName = nullptr;
    QComboBox* m_pGender = nullptr;
    QLineEdit* m_pLastName = nullptr;
    QLineEdit* m_pAge = nullptr;
    QLineEdit* m_pHomePage = nullptr;
    QLineEdit* m_pCompany = nullptr;
    QLineEdit* m_pCity = nullptr;
    QLineEdit* m_pState = nullptr;
    QLineEdit* m_pCountry = nullptr;
    // Holds the loaded record, with its gender replaced by the value the box really selected, so
    // that an untouched page does not look changed.
    UserFields m_loaded;
};
