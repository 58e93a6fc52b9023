#pragma once

// The catalogue the program's texts are shown in. The program carries its catalogues under
// :/i18n (quorvantis_<language>.qm); Qt's own texts (standard buttons, file dialog) come from
// Qt's catalogues where the system has them.

#include <QString>

namespace Translations {

// The language asked for: the command line's --lang, else QV_LANG, else empty (the desktop's).
QString ChosenLanguage(const QString& commandLine);

// Installs the catalogues for `language` ("de", "pt_BR", "pseudo"; empty: the desktop's
// locale) into the running application. False when the program has no catalogue for an
// asked-for language; the texts then stay English.
bool Install(const QString& language);

} // namespace Translations
