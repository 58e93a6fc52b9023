#pragma once

// Debug output of the conference subsystem; off by default.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConference)
