#pragma once

// The rules for reading what web servers and proxies send: pure functions over text, so that
// they can be tested by tables and fuzzed without a socket.

#include "net/ServerAddress.h"

#include <QByteArray>
#include <QString>

namespace HttpText {

// The server entries of a guide page (the whole reply, lines joined without their line ends):
// each "Quorvantis Server = " followed by host:port and " - Status OK". Empty unless the text
// contains "200"; invalid entries are dropped, and so are hosts longer than 255 characters.
ServerList ParseGuidePage(const QString& text);

// True when the first line of an HTTP reply carries the status code 200.
bool IsStatus200(const QByteArray& statusLine);

// The value of a "Content-Length:" header line (any case); -1 for any other line or a value
// that is not a number.
qint64 ContentLength(const QByteArray& headerLine);

} // namespace HttpText
