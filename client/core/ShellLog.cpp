/*
 * Defines the shell's logging category, which by default drops messages below warning.
 */
#include "core/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "qv.shell", QtWarningMsg)
