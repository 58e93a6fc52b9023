#pragma once

// The texts of the main window and the sign-on dialogs that core code shows, each in one
// place, through the translator.

#include <QString>

namespace ShellTexts {

QString QuitQuestion();
QString EnterEmail();
QString EnterNickname();
QString EnterPassword();
QString ValidEmail();
QString RegistrationNoServer();
QString WrongOldPassword();
QString NoNewPassword();

} // namespace ShellTexts
