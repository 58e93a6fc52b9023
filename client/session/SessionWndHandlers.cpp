// The session's own command words bound to their handlers. Every other area installs the
// handlers of its words with SetCommandHandler; a word nobody handles is dropped by Dispatch.

#include "session/SessionWnd.h"

#include "Packet.h"

void CSessionWnd::InstallHandlers()
{
    const auto bind = [this](void (CSessionWnd::*handler)(const Packet&)) {
        return [this, handler](const Packet& packet) { (this->*handler)(packet); };
    };
    // Users signed on through the web are not in the contact list: nothing changes.
    const CommandHandler noEffect = [](const Packet&) {};

    const std::pair<Command, CommandHandler> table[] = {
        {Command::Error, bind(&CSessionWnd::OnError)},
        {Command::SetWebNickname, noEffect},
        {Command::Accept, bind(&CSessionWnd::OnAccept)},
        {Command::WrongPassword, bind(&CSessionWnd::OnWrongPassword)},
        {Command::NotInDb, bind(&CSessionWnd::OnNotInDb)},
        {Command::NotRegistered, bind(&CSessionWnd::OnNotRegistered)},
        {Command::GroupNames, bind(&CSessionWnd::OnGroupNames)},
        {Command::Group, bind(&CSessionWnd::OnGroup)},
        {Command::LoggedOn, bind(&CSessionWnd::OnLoggedOn)},
        {Command::Login, bind(&CSessionWnd::OnLogin)},
        {Command::WebLogin, noEffect},
        {Command::Logoff, bind(&CSessionWnd::OnLogoff)},
        {Command::WebLogoff, noEffect},
        {Command::Kill, bind(&CSessionWnd::OnKill)},
        {Command::Away, bind(&CSessionWnd::OnAway)},
        {Command::Back, bind(&CSessionWnd::OnBack)},
        {Command::Nickname, bind(&CSessionWnd::OnNickname)},
        {Command::BlockList, bind(&CSessionWnd::OnBlockList)},
        {Command::AwayMessage, bind(&CSessionWnd::OnAwayMessage)},
        {Command::PersonalMessage, bind(&CSessionWnd::OnPersonalMessage)},
        {Command::RegisterResponse, bind(&CSessionWnd::OnRegisterResponse)},
        {Command::NextPref, bind(&CSessionWnd::OnNextPref)},
        {Command::LongPrefs, bind(&CSessionWnd::OnLongPrefs)},
        {Command::StringPrefs, bind(&CSessionWnd::OnStringPrefs)},
        {Command::Info, bind(&CSessionWnd::OnInfo)},
        {Command::UserInfo, bind(&CSessionWnd::OnUserInfo)},
    };
    for (const auto& [command, handler] : table)
        m_handlers[std::size_t(command)] = handler;
}
