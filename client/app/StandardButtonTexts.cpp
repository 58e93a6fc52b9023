// Qt's standard buttons take their captions from Qt's own catalogue, under "QPlatformTheme".
// The ones the windows show are listed here so that the program's catalogues carry them too:
// a translation of the program is complete even where Qt's catalogues are not installed.

#include <QtGlobal>

namespace {

[[maybe_unused]] const char* const kStandardButtons[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),   QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"), QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
};

} // namespace
