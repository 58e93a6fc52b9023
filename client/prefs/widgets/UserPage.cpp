/*
 * Shows the user's own details in three groups and gathers them again into one UserFields record
 * for the controller. Load copies each field from m_loaded into its widget and builds the gender
 * choices around the stored value. Current does the reverse, and Save passes its result on
 * together with the sheet's packet list. Only the age is numeric, so it is the one field Validate
 * has to check.
 */
#include "prefs/widgets/UserPage.h"

#include "prefs/PrefsController.h"
#include "prefs/PrefsTexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

using PrefsRules::NumberField;

CUserPage::CUserPage(CPrefsController& prefs, QWidget* parent) : CPrefPage(prefs, parent)
{
    auto* required = new QGroupBox(tr("Required"), this);
    auto* requiredForm = new QFormLayout(required);
    m_pEmail = new QLineEdit(required);
    // The address is for display only, but Current still reads it back so that the record is
    // complete and compares equal to m_loaded.
    m_pEmail->setReadOnly(true);
    m_pNickname = new QLineEdit(required);
    requiredForm->addRow(tr("&Email:"), m_pEmail);
    requiredForm->addRow(tr("&Nickname:"), m_pNickname);

    auto* personal = new QGroupBox(tr("Personal"), this);
    auto* personalForm = new QFormLayout(personal);
    m_pFirstName = new QLineEdit(personal);
    m_pGender = new QComboBox(personal);
    m_pLastName = new QLineEdit(personal);
    m_pAge = MakeNumberEdit(personal);
    m_pHomePage = new QLineEdit(personal);
    m_pCompany = new QLineEdit(personal);
    personalForm->addRow(tr("&First Name:"), m_pFirstName);
    personalForm->addRow(tr("&Last Name:"), m_pLastName);
    personalForm->addRow(tr("&Gender:"), m_pGender);
    personalForm->addRow(tr("&Age:"), m_pAge);
    personalForm->addRow(tr("&Home Page:"), m_pHomePage);
    // The letter o is used because City has the C; Country takes u for the same reason. Each Alt
    // shortcut on this page leads to a single field.
    personalForm->addRow(tr("C&ompany:"), m_pCompany);

    auto* location = new QGroupBox(tr("Location"), this);
    auto* locationForm = new QFormLayout(location);
    m_pCity = new QLineEdit(location);
    m_pState = new QLineEdit(location);
    m_pCountry = new QLineEdit(location);
    locationForm->addRow(tr("&City:"), m_pCity);
    locationForm->addRow(tr("&State:"), m_pState);
    locationForm->addRow(tr("Co&untry:"), m_pCountry);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(required);
    layout->addWidget(personal);
    layout->addWidget(location);
    layout->addStretch(1);

    // The email field is left out, since the user cannot edit it.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pNickname, m_pFirstName, m_pGender,
                                                      m_pLastName, m_pAge, m_pHomePage,
                                                      m_pCompany, m_pCity, m_pState, m_pCountry})
        Watch(w);
}

void CUserPage::Load()
{
    m_loaded = m_prefs.LoadUser();
    m_pEmail->setText(m_loaded.email);
    m_pNickname->setText(m_loaded.nickname);
    m_pFirstName->setText(m_loaded.firstName);
    m_pLastName->setText(m_loaded.lastName);
    m_pAge->setText(QString::number(m_loaded.age));
    m_pHomePage->setText(m_loaded.homePage);
    m_pCompany->setText(m_loaded.company);
    m_pCity->setText(m_loaded.city);
    m_pState->setText(m_loaded.state);
    m_pCountry->setText(m_loaded.country);

    const PrefsRules::GenderChoices choices = PrefsRules::MakeGenderChoices(m_loaded.gender);
    // Empties the box first, so that loading again does not add the choices a second time.
    m_pGender->clear();
    // The label and the stored value are kept apart: an empty value is listed under the NotSet
    // text while its item data stays empty, so the label never ends up in the record.
    for (const QString& value : choices.values)
        m_pGender->addItem(value.isEmpty() ? PrefsText::NotSet() : value, value);
    // Has to follow the loop, because the index refers to the entries just added.
    m_pGender->setCurrentIndex(choices.index);
    // What the box selects is what the page holds, also where the prefix chose an entry.
    m_loaded.gender = m_pGender->currentData().toString();
}

std::optional<CPrefPage::Invalid> CUserPage::Validate() const
{
    // The loaded age goes along as the field's previous value, as it does in Current.
    return CheckNumber(m_pAge, NumberField::Age, m_loaded.age);
}

// Texts are taken exactly as typed, without trimming.
UserFields CUserPage::Current() const
{
    UserFields f;
    f.email = m_pEmail->text();
    f.nickname = m_pNickname->text();
    f.firstName = m_pFirstName->text();
    f.lastName = m_pLastName->text();
    // Takes the item's data, not its visible text, which may be the NotSet label.
    f.gender = m_pGender->currentData().toString();
    f.age = NumberIn(m_pAge, NumberField::Age, m_loaded.age);
    f.homePage = m_pHomePage->text();
    f.company = m_pCompany->text();
    f.city = m_pCity->text();
    f.state = m_pState->text();
    f.country = m_pCountry->text();
    return f;
}

// The controller gets the whole record, not just the edited fields, along with the list that the
// sheet collects from its pages.
void CUserPage::Save(PrefPackets& packets)
{
    m_prefs.SaveUser(Current(), packets);
}
