#pragma once

// Every text the server sends to a user, in one place, through the translation layer.

#include <QString>

namespace ServerText {
QString RegisterOk(const QString& nickname);
QString RegisterNoEmail();
QString RegisterBadEmail();
QString RegisterNoNickname();
QString RegisterNoPassword();
QString RegisterTaken(const QString& email);
QString NotRegistered(const QString& email);
QString WrongPassword();
QString Killed();
QString UnknownCommand(const QString& command);
QString MissingParameters(const QString& command);
QString NotAUser(const QString& email);
QString PasswordMismatch();
QString PasswordEmpty();
QString PasswordChanged();
QString Busy();
QString SignOnDelayed(qint64 seconds);
QString SignOnLocked(qint64 minutes);
QString Failure();
QString TooManyPrefs();
QString NoSuchUser(const QString& email);
QString FieldTooLong(const QString& command);
} // namespace ServerText

// The result words of REGISTERRESPONSE and FINDWITHONLINERESPONSE.
inline constexpr auto kResultOk = "OK";
inline constexpr auto kResultError = "ERROR";
