#pragma once

// Every text the session shows, each in one place, through the translator.

#include "session/SessionUi.h"

#include <QString>

namespace SessionTexts {

QString NotConnected();
QString FindingServer();
QString ErrorFindingServer();
QString Connecting();
QString VerifyingIdentity();
QString ReceivingPreferences();
QString CheckingOfflineMessages();
QString WrongPassword();
QString NotInDb();
QString NotRegistered();
QString LoggingOff();
QString CouldNotConnect();
QString Reconnecting();
QString ServerNotContacted();
// Messages that waited for a connection that never came back, dropped when the session ended.
QString MessagesNotSent(int count);
QString LoggedIn(const QString& nickname);
QString LoggedOut(const QString& nickname);
QString StatusEntryText(StatusEntry entry);        // "Online", "Away", ...
QString TrayToolTip(const QString& signedOnEmail); // empty address: signed off

} // namespace SessionTexts
