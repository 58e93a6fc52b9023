#pragma once

// Text the user can read and copy but not change, drawn as text rather than as an input
// box: no frame, the window's background, and reached by a click rather than by Tab, since
// there is nothing to type in it.

#include <QtWidgets/qtwidgetsglobal.h>

class QLineEdit;
class QPlainTextEdit;

void ShowAsReadOnlyText(QLineEdit* edit);
void ShowAsReadOnlyText(QPlainTextEdit* edit);
