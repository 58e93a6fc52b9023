#pragma once

// The JSON form of a message that qvpacket prints and reads: one object per message with the
// header fields, the declared and actual parameter counts and each parameter's type, size and
// value. Bytes that a plain value cannot carry exactly travel as base64 beside it.

#include "Packet.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace PacketJson {

QJsonObject toJson(const Packet& packet);

// Builds the message a JSON object describes; error is set and null returned when it cannot.
std::unique_ptr<Packet> fromJson(const QJsonObject& object, QString& error);

} // namespace PacketJson
