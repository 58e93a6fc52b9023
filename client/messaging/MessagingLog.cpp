/*
 * Defines the messaging log category, which by default passes only warnings and above.
 */
#include "messaging/MessagingLog.h"

Q_LOGGING_CATEGORY(lcMessaging, "qv.messaging", QtWarningMsg)
