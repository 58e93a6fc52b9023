#pragma once

// The incoming vocabulary of the protocol: every command word the server may send, each
// with exactly one entry. Words travel in lower case and are looked up in upper case.

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

enum class Command
{
    // Left column of the vocabulary, then the right one; the order decides nothing.
    Error,
    SetWebNickname,
    Message,
    OnlineUsers,
    Accept,
    WrongPassword,
    NotInDb,
    NotRegistered,
    GroupNames,
    Group,
    LoggedOn,
    Incoming,
    CancelIncoming,
    Login,
    WebLogin,
    Logoff,
    WebLogoff,
    Kill,
    CheckNameResult,
    MessageRead,
    MessageReceived,
    Away,
    Back,
    Nickname,
    BlockList,
    AwayMessage,
    PersonalMessage,
    SendGroup,
    NewFileBlock,
    RequestFileBlock,
    RequestFileTransfer,
    CancelFileTransfer,
    ConfirmSuccessfulTransfer,
    RegisterResponse,
    NextPref,
    LongPrefs,
    StringPrefs,
    Log,
    LogDone,
    OfflineMessages,
    ReceivedMessages,
    SentMessages,
    FindWithOnlineResponse,
    Info,
    UserInfo,
    ChatMessage,
    ChatIncoming,
    ChatCancelIncoming,
    ChatAnnounce,
    ChatWaitFor,
    ChatWaitForCancel,
    ChatDenyInvite,
    ChatAdmin,
    ChatExit,
    ChatInvite,
    ChatError,
    PublicChats,
    ChatUsers,
    ChatCancelInvite,
    NewPublicChat,
    RemovePublicChat,
    ChangeNickname,
};

inline constexpr std::size_t kCommandCount = std::size_t(Command::ChangeNickname) + 1;

namespace CommandTable {

// The command word as the server writes it, in upper case ("MESSAGE").
const char* Word(Command command);

// The command for an upper-case word; nothing for a word outside the vocabulary.
std::optional<Command> Find(const QString& upperWord);

} // namespace CommandTable
