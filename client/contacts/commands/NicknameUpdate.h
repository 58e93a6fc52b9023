#pragma once

// The answer to "Update Nickname": CHANGENICKNAME renames the contact in every group, stores
// the new nickname on the server with CHANGENAMES and ends the wait the command opened. A late
// answer (the user cancelled the wait) still renames; it just finds no wait to end.

#include <QString>

#include <functional>

class CContactList;
class Packet;

namespace NicknameUpdate {

using PacketSink = std::function<void(const Packet&)>; // sends with queue status 1

// CHANGENICKNAME: parameter 0 the contact's e-mail, parameter 1 its nickname.
void OnChangeNickname(const Packet& packet, CContactList& contacts, const PacketSink& post,
                      const std::function<void()>& closeWait);

} // namespace NicknameUpdate
