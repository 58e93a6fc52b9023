#pragma once

// What the conferences reach of the session: send, the server-stored preferences, the handler
// of their own command words, who the user is, whether the connection stands, and the server
// wait dialog. The session stands behind it in the program; tests use a real session against
// the fake server.

#include "session/CommandTable.h"
#include "session/SessionPrefs.h"

#include <QString>

#include <functional>

class Packet;

class IConferenceSession
{
public:
    using CommandHandler = std::function<void(const Packet&)>;

    virtual ~IConferenceSession() = default;

    // A copy of the packet goes out (queue status 1: it may wait in the send queue).
    virtual void PostPacket(const Packet& packet, int queueStatus = 1) = 0;
    virtual qint32 GetPref(LongPref pref) const = 0;
    // Stores the value (and sends the values that travel alone, such as "Always Accept Chat").
    virtual void SetPref(LongPref pref, qint32 value) = 0;
    virtual void SetCommandHandler(Command command, CommandHandler handler) = 0;
    virtual QString UserEmail() const = 0;
    virtual QString OwnNickname() const = 0;
    virtual bool IsSignedOn() const = 0;
    virtual bool IsReconnecting() const = 0;
    // The server wait dialog, modal: true when an answer closed it, false on Cancel.
    virtual bool RunWaitDialog() = 0;
    virtual void CloseWaitDialog() = 0;
};
