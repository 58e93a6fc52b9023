/*
 * Declares the functions that give the wording of the server's messages, and two fixed result
 * words. A caller passes names, limits or times and gets back a finished QString, so no formatting
 * or translation is left to it. A new text needs its declaration here and its English source in
 * ServerTexts.cpp.
 */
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
// Minutes, where SignOnDelayed takes seconds; both are qint64, so the compiler does not notice a
// mix-up.
QString SignOnLocked(qint64 minutes);
QString Failure();
QString TooManyPrefs();
QString NoSuchUser(const QString& email);
QString FieldTooLong(const QString& command);
QString TooManyItems(const QString& command, int most);
QString TooManyRecipients(int most);
QString MessageTooLarge();
QString MailboxFull(const QString& email);
QString StorageFull();
QString SearchTooBroad();

// Conferences (CHATERROR and ERROR texts)
QString ConferenceNoName();
QString ConferenceBadName();
QString ConferenceNameTooLong(int limit);
QString ConferencePrivate();
QString ConferenceBanned();
QString ConferenceFull();
QString ConferenceTooManyForUser(int limit);
QString ConferenceTooManyPublic();
QString ConferenceTooFast();
QString ConferenceNotMember();
QString ConferencePunted();
QString ConferenceBannedNow();
QString ConferenceNotAdmin();
QString ConferenceLineTooLong();
} // namespace ServerText

// The result words of REGISTERRESPONSE and FINDWITHONLINERESPONSE.
inline constexpr auto kResultOk = "OK";
// These words are plain constants outside the translation layer, so they stay the same in every
// language.
inline constexpr auto kResultError = "ERROR";
