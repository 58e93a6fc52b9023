#pragma once

// Handing packets between the user-interface thread and the socket thread without writing them
// out and parsing them again.

#include <memory>

class Packet;

namespace PacketCopy {

// A copy of an outgoing packet as the wire form would give it back, so the caller may keep and
// change its own: each header value as one line (line feeds and zero bytes as spaces), without
// blanks around it, its ASCII letters lower-cased; the parameters byte for byte, each exactly as
// long as it announces (cut, or padded with zero bytes); the queue status kept.
std::unique_ptr<Packet> AsSent(const Packet& packet);

// The contents of a received packet moved into one the caller owns; the source is left empty.
std::unique_ptr<Packet> Take(Packet& packet);

} // namespace PacketCopy
