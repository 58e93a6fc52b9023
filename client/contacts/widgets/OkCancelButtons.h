#pragma once

// The OK and Cancel row of the editor's dialogs: OK is the default button; Cancel rejects the
// dialog (through its own reject, which a dialog may extend). The caller connects accepted.

#include <QtWidgets/qtwidgetsglobal.h>

class QDialog;
class QDialogButtonBox;

QDialogButtonBox* OkCancelButtons(QDialog* dialog);
