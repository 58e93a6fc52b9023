#pragma once

// Account addresses as the server keeps them: trimmed and lower case (header values travel
// lower-cased), and the shape a new account's address must have.

#include <QString>

namespace Address {
// The address as stored and compared: outer white space gone, ASCII letters in lower case.
QString Normal(const QString& text);

// local@domain: split at the last '@', both parts non-empty, no ASCII white space or control
// character anywhere, 3 to 254 bytes of UTF-8.
bool IsAccountAddress(const QString& address);

constexpr int kMinBytes = 3;
constexpr int kMaxBytes = 254;
} // namespace Address
