// The dispatch table: every command word of the vocabulary bound to its handler. Words whose
// handlers belong to later subsystems get a placeholder that names what it waits for; those
// subsystems install their handlers with SetCommandHandler, so this table stays as it is.

#include "session/SessionWnd.h"

#include "Packet.h"

namespace {

CSessionWnd::CommandHandler WaitsFor(Command command, const char* owner)
{
    return [command, owner](const Packet&) {
        qCDebug(lcSession) << CommandTable::Word(command) << "not handled yet: waits for" << owner;
    };
}

CSessionWnd::CommandHandler NoEffect()
{
    return [](const Packet&) {};
}

} // namespace

void CSessionWnd::InstallHandlers()
{
    const auto bind = [this](void (CSessionWnd::*handler)(const Packet&)) {
        return [this, handler](const Packet& packet) { (this->*handler)(packet); };
    };

    struct Entry
    {
        Command command;
        CommandHandler handler;
    };
    const Entry table[] = {
        {Command::Error, bind(&CSessionWnd::OnError)},
        // Users signed on through the web are not in the contact list: nothing changes.
        {Command::SetWebNickname, NoEffect()},
        {Command::Message, WaitsFor(Command::Message, "the incoming message window")},
        {Command::OnlineUsers, WaitsFor(Command::OnlineUsers, "the online users list")},
        {Command::Accept, bind(&CSessionWnd::OnAccept)},
        {Command::WrongPassword, bind(&CSessionWnd::OnWrongPassword)},
        {Command::NotInDb, bind(&CSessionWnd::OnNotInDb)},
        {Command::NotRegistered, bind(&CSessionWnd::OnNotRegistered)},
        {Command::GroupNames, bind(&CSessionWnd::OnGroupNames)},
        {Command::Group, bind(&CSessionWnd::OnGroup)},
        {Command::LoggedOn, bind(&CSessionWnd::OnLoggedOn)},
        {Command::Incoming, WaitsFor(Command::Incoming, "the incoming message window")},
        {Command::CancelIncoming, WaitsFor(Command::CancelIncoming, "the incoming message window")},
        {Command::Login, bind(&CSessionWnd::OnLogin)},
        {Command::WebLogin, NoEffect()},
        {Command::Logoff, bind(&CSessionWnd::OnLogoff)},
        {Command::WebLogoff, NoEffect()},
        {Command::Kill, bind(&CSessionWnd::OnKill)},
        {Command::CheckNameResult, WaitsFor(Command::CheckNameResult, "the contact list editor")},
        {Command::MessageRead, WaitsFor(Command::MessageRead, "the incoming message window")},
        {Command::MessageReceived,
         WaitsFor(Command::MessageReceived, "the incoming message window")},
        {Command::Away, bind(&CSessionWnd::OnAway)},
        {Command::Back, bind(&CSessionWnd::OnBack)},
        {Command::Nickname, bind(&CSessionWnd::OnNickname)},
        {Command::BlockList, bind(&CSessionWnd::OnBlockList)},
        {Command::AwayMessage, bind(&CSessionWnd::OnAwayMessage)},
        {Command::PersonalMessage, bind(&CSessionWnd::OnPersonalMessage)},
        {Command::SendGroup, WaitsFor(Command::SendGroup, "group exchange")},
        {Command::NewFileBlock, WaitsFor(Command::NewFileBlock, "file transfer")},
        {Command::RequestFileBlock, WaitsFor(Command::RequestFileBlock, "file transfer")},
        {Command::RequestFileTransfer, WaitsFor(Command::RequestFileTransfer, "file transfer")},
        {Command::CancelFileTransfer, WaitsFor(Command::CancelFileTransfer, "file transfer")},
        {Command::ConfirmSuccessfulTransfer,
         WaitsFor(Command::ConfirmSuccessfulTransfer, "file transfer")},
        {Command::RegisterResponse, bind(&CSessionWnd::OnRegisterResponse)},
        {Command::NextPref, bind(&CSessionWnd::OnNextPref)},
        {Command::LongPrefs, bind(&CSessionWnd::OnLongPrefs)},
        {Command::StringPrefs, bind(&CSessionWnd::OnStringPrefs)},
        {Command::Log, WaitsFor(Command::Log, "the message log")},
        {Command::LogDone, WaitsFor(Command::LogDone, "the message log")},
        {Command::OfflineMessages, WaitsFor(Command::OfflineMessages, "offline messages")},
        {Command::ReceivedMessages, WaitsFor(Command::ReceivedMessages, "offline messages")},
        {Command::SentMessages, WaitsFor(Command::SentMessages, "offline messages")},
        {Command::FindWithOnlineResponse, WaitsFor(Command::FindWithOnlineResponse, "find users")},
        {Command::Info, bind(&CSessionWnd::OnInfo)},
        {Command::UserInfo, bind(&CSessionWnd::OnUserInfo)},
        {Command::ChatMessage, WaitsFor(Command::ChatMessage, "conferences")},
        {Command::ChatIncoming, WaitsFor(Command::ChatIncoming, "conferences")},
        {Command::ChatCancelIncoming, WaitsFor(Command::ChatCancelIncoming, "conferences")},
        {Command::ChatAnnounce, WaitsFor(Command::ChatAnnounce, "conferences")},
        {Command::ChatWaitFor, WaitsFor(Command::ChatWaitFor, "conferences")},
        {Command::ChatWaitForCancel, WaitsFor(Command::ChatWaitForCancel, "conferences")},
        {Command::ChatDenyInvite, WaitsFor(Command::ChatDenyInvite, "conferences")},
        {Command::ChatAdmin, WaitsFor(Command::ChatAdmin, "conferences")},
        {Command::ChatExit, WaitsFor(Command::ChatExit, "conferences")},
        {Command::ChatInvite, WaitsFor(Command::ChatInvite, "conferences")},
        {Command::ChatError, WaitsFor(Command::ChatError, "conferences")},
        {Command::PublicChats, WaitsFor(Command::PublicChats, "conferences")},
        {Command::ChatUsers, WaitsFor(Command::ChatUsers, "conferences")},
        {Command::ChatCancelInvite, WaitsFor(Command::ChatCancelInvite, "conferences")},
        {Command::NewPublicChat, WaitsFor(Command::NewPublicChat, "conferences")},
        {Command::RemovePublicChat, WaitsFor(Command::RemovePublicChat, "conferences")},
        {Command::ChangeNickname, WaitsFor(Command::ChangeNickname, "the contact list editor")},
    };
    static_assert(sizeof(table) / sizeof(table[0]) == kCommandCount,
                  "one handler for every command word");
    for (const Entry& entry : table)
        m_handlers[std::size_t(entry.command)] = entry.handler;
}
