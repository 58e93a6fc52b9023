#pragma once

// How much of a text from the server the client takes. The server holds honest peers to
// 256 characters for names and 1 024 for away texts and profile fields, and a composer sends
// at most 1 500 characters; anything longer comes from a broken or hostile server and must
// not cost the window thread more than a frame to show. Texts are cut before they reach a
// widget or the model; what the user reads gets a visible mark, names are cut silently.

#include <QString>

namespace PeerLimit {

inline constexpr qsizetype kName = 256;        // addresses, nicknames, group names
inline constexpr qsizetype kShortText = 1024;  // away texts, personal messages, profile fields
inline constexpr qsizetype kBoxText = 2000;    // ERROR, KILL and rejection texts in a box
inline constexpr qsizetype kMessageShown = 8000; // a message's text in its window
// Contacts taken from a GROUP nobody asked for (outside sign-on): as many as one list edit may
// carry. A GROUP that answers the sign-on's REQUESTGROUP is the user's own list, taken whole.
inline constexpr int kUnaskedGroupContacts = 500;
// People in one conference window (the server's default is 500 members) and rows of the
// conference center's lists (it keeps at most 1 000 public conferences by default).
inline constexpr int kConferencePeople = 1000;
inline constexpr int kPublicConferences = 5000;

} // namespace PeerLimit

// The text cut to at most max characters, never inside a surrogate pair.
QString CappedText(const QString& text, qsizetype max);
// The same with the mark "(shortened)" on a line of its own when anything was cut.
QString ShortenedText(const QString& text, qsizetype max);
// The mark itself, translated.
QString ShortenedMark();
