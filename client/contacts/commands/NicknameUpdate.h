#pragma once

// The answer to "Update Nickname": CHANGENICKNAME renames the contact in every group, stores
// the new nickname on the server with CHANGENAMES and ends the wait the command opened. A late
// answer (the user cancelled the wait) still renames; it just finds no wait to end.

class CContactList;
class ISessionLink;
class Packet;

class CNicknameUpdate
{
public:
    // Installs the handler of CHANGENICKNAME on the session.
    CNicknameUpdate(ISessionLink& session, CContactList& contacts);

    // CHANGENICKNAME: parameter 0 the contact's e-mail, parameter 1 its nickname.
    void OnChangeNickname(const Packet& packet);

private:
    ISessionLink& m_session;
    CContactList& m_contacts;
};
