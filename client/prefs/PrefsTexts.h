#pragma once

// The texts of the preferences that core code decides, in one place. Each goes through the
// translator under the context "Preferences"; the English source texts are the system's own.
// The pages' labels and captions are the windows' own tr() texts.

#include "prefs/PrefsRules.h"

#include <QString>

namespace PrefsText {

QString SheetCaption();                   // "Preferences"
QString PageTitle(PrefsRules::PrefPage page); // "General", "Incoming Messages", ...
QString InvalidEmail();                   // "Please enter a valid email address."
QString SelectItemFirst();                // "You must select an item first."
QString EnterInteger();                   // "Please enter an integer."
QString EnterIntegerBetween(qint32 low, qint32 high);
QString DisableCaption(bool rowEnabled);  // "Disable" for an enabled row, else "Enable"
QString NotSet();                         // the "Gender:" entry of an empty text
QString FontSize(qint32 points);          // "Font Size: %d"
QString CommandLineServer(const QString& hostPort); // the Connection page's note under --server
QString SoundName(const QString& name);   // a sound row's text as shown

} // namespace PrefsText
