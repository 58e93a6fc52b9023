#pragma once

#include <QLoggingCategory>

// Debug output of the application shell; off unless enabled with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
