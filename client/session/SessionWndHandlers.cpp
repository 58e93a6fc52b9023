// The session's own command words bound to the part that handles each. Every other area
// installs the handlers of its words with SetCommandHandler; a word nobody handles is dropped
// by Dispatch.

#include "session/SessionWnd.h"

#include "Packet.h"

namespace {

template <class Part>
ISessionLink::CommandHandler Bind(Part& part, void (Part::*handler)(const Packet&))
{
    return [&part, handler](const Packet& packet) { (part.*handler)(packet); };
}

} // namespace

void CSessionWnd::InstallHandlers()
{
    // Users signed on through the web are not in the contact list: nothing changes.
    const CommandHandler noEffect = [](const Packet&) {};

    const std::pair<Command, CommandHandler> table[] = {
        {Command::Error, Bind(m_signOn, &CSignOnFlow::OnError)},
        {Command::SetWebNickname, noEffect},
        {Command::Accept, Bind(m_signOn, &CSignOnFlow::OnAccept)},
        {Command::WrongPassword, Bind(m_signOn, &CSignOnFlow::OnWrongPassword)},
        {Command::NotInDb, Bind(m_signOn, &CSignOnFlow::OnNotInDb)},
        {Command::NotRegistered, Bind(m_signOn, &CSignOnFlow::OnNotRegistered)},
        {Command::GroupNames, Bind(m_signOn, &CSignOnFlow::OnGroupNames)},
        {Command::Group, Bind(m_signOn, &CSignOnFlow::OnGroup)},
        {Command::LoggedOn, Bind(m_signOn, &CSignOnFlow::OnLoggedOn)},
        {Command::Login, Bind(m_presence, &CPresence::OnLogin)},
        {Command::WebLogin, noEffect},
        {Command::Logoff, Bind(m_presence, &CPresence::OnLogoff)},
        {Command::WebLogoff, noEffect},
        {Command::Kill, Bind(m_signOn, &CSignOnFlow::OnKill)},
        {Command::Away, Bind(m_presence, &CPresence::OnAway)},
        {Command::Back, Bind(m_presence, &CPresence::OnBack)},
        {Command::Nickname, Bind(m_presence, &CPresence::OnNickname)},
        {Command::BlockList, Bind(m_presence, &CPresence::OnBlockList)},
        {Command::AwayMessage, Bind(m_presence, &CPresence::OnAwayMessage)},
        {Command::PersonalMessage, Bind(m_presence, &CPresence::OnPersonalMessage)},
        {Command::RegisterResponse, Bind(m_signOn, &CSignOnFlow::OnRegisterResponse)},
        {Command::NextPref, Bind(m_prefs, &CPreferenceSync::OnNextPref)},
        {Command::LongPrefs, Bind(m_prefs, &CPreferenceSync::OnLongPrefs)},
        {Command::StringPrefs, Bind(m_prefs, &CPreferenceSync::OnStringPrefs)},
        {Command::Info, Bind(m_presence, &CPresence::OnInfo)},
        {Command::UserInfo, Bind(m_signOn, &CSignOnFlow::OnUserInfo)},
    };
    for (const auto& [command, handler] : table)
        m_handlers[std::size_t(command)] = handler;
}
