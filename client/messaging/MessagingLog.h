#pragma once

// Debug output of the messaging subsystem; off by default.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMessaging)
