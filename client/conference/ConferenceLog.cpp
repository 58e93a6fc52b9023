/*
 * Defines the logging category; by default, messages below warning level are dropped.
 */
#include "conference/ConferenceLog.h"

Q_LOGGING_CATEGORY(lcConference, "qv.conference", QtWarningMsg)
