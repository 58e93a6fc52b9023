/*
 * Decides which menu a contact row gets and which items are enabled, then carries out the chosen
 * command. The free functions in ContactCommands hold fixed rules, texts, the drag format and
 * packet building, and keep no state; CContactCommands applies them to the contact list, the
 * session and the window interface. A command arrives with a ContactRef or a group name rather
 * than a list pointer, and the commands that depend on the current entry look it up again.
 * Commands that change the server's contact data post a packet, and removals then make the same
 * change in the local list. Dialogs may run an event loop, so values needed afterwards are copied
 * beforehand.
 */
#include "contacts/commands/ContactCommands.h"

#include "Packet.h"
#include "core/BrowserLauncher.h"
#include "core/SettingsStore.h"
#include "session/SessionLink.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcContactCommands, "qv.contacts.commands", QtWarningMsg)

namespace {

const QString kServer = QStringLiteral("SERVER");

// Gives these free functions a translation lookup under the fixed context "ContactCommands"; Qt
// returns the source text itself when no translation is installed.
QString tr(const char* text)
{
    return QCoreApplication::translate("ContactCommands", text);
}

// Sets the recipient and command before the caller appends its parameters, so each Make function
// below only has to add its own fields in order.
std::unique_ptr<Packet> NewPacket(const QString& to, const QString& command)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(to, command);
    return packet;
}

} // namespace

// ---- menus ----------------------------------------------------------------------------------

namespace ContactCommands {

// The order of the tests decides overlapping cases: a blocked entry gets the Blocked menu even
// when it carries the user's own address. The own-address test is an exact, case-sensitive
// comparison.
RowMenu ChooseRowMenu(const ContactEntry& entry, const QString& ownEmail)
{
    if (entry.m_bBlocked)
        return RowMenu::Blocked;
    if (entry.m_strEmail == ownEmail)
        return RowMenu::Own;
    // An entry without a group counts as outside the offline group, so it can still get the Online
    // menu if it is shown. A shown entry that sits in the offline group falls through to Offline.
    const bool offlineGroup = entry.m_pGroup && entry.m_pGroup->m_bOfflineGroup;
    if (entry.m_bShown && !offlineGroup)
        return RowMenu::Online;
    return RowMenu::Offline;
}

// This is only the fixed table; IsRowItemEnabled combines it with the windows on offer. Online,
// Offline and Own list what is greyed, so a new RowCommand starts enabled there, while Blocked
// lists what is allowed, so a new one starts greyed.
bool RowItemEnabled(RowMenu menu, RowCommand command)
{
    switch (menu) {
    case RowMenu::Online:
        return true;
    case RowMenu::Offline:
        return command != RowCommand::SendFile && command != RowCommand::Conference;
    case RowMenu::Own:
        return command != RowCommand::SendFile && command != RowCommand::ViewLog &&
               command != RowCommand::Block;
    case RowMenu::Blocked:
        return command == RowCommand::Block || command == RowCommand::RemoveUser;
    }
    // Reached only by a value outside the enum. With no default label, compilers can warn when a
    // new enumerator is left out of the switch.
    return false;
}

QString RowItemText(RowMenu menu, RowCommand command)
{
    switch (command) {
    case RowCommand::SendMessage:
        return menu == RowMenu::Offline ? tr("Send Offline Message") : tr("Send Message");
    case RowCommand::SendFile:
        return tr("Send File");
    case RowCommand::SendEmail:
        return tr("Send Email");
    case RowCommand::ViewLog:
        return tr("View Log");
    case RowCommand::ViewInfo:
        return tr("View Info");
    case RowCommand::UpdateNickname:
        return tr("Update Nickname");
    case RowCommand::Block:
        return menu == RowMenu::Blocked ? tr("Unblock User") : tr("Block User");
    case RowCommand::RemoveUser:
        return tr("Remove User");
    case RowCommand::Conference:
        return tr("Conference");
    }
    return {};
}

// With the order of kRowCommands this splits the menu into four blocks: three send items, two view
// items, then nickname, block and remove, and Conference alone at the end.
bool SeparatorAfter(RowCommand command)
{
    return command == RowCommand::SendEmail || command == RowCommand::ViewInfo ||
           command == RowCommand::RemoveUser;
}

QString GroupItemText(GroupCommand command)
{
    switch (command) {
    case GroupCommand::SendGroup:
        return tr("Send Group");
    case GroupCommand::MessageGroup:
        return tr("Message Entire Group");
    case GroupCommand::GroupConference:
        return tr("Group Conference");
    case GroupCommand::RemoveGroup:
        return tr("Remove Group");
    }
    return {};
}

bool SeparatorBefore(GroupCommand command)
{
    return command == GroupCommand::RemoveGroup;
}

QString RemoveFromAllQuestion()
{
    return tr("Are you sure?\r\nThis will remove this user from all your groups.");
}

// The titles travel in the invitations as the conference's description, which the invitee's
// program shows as it stands: they are not translated.
QString PrivateConferenceTitle()
{
    return QStringLiteral("Private Conference");
}

QString GroupConferenceTitle()
{
    return QStringLiteral("Private Group Conference");
}

QString FileDialogFilter()
{
    return tr("All Files (*)");
}

QString MailtoAddress(const QString& email)
{
    return QStringLiteral("mailto:") + email;
}

// Accepts both separators and cuts at whichever comes last, dropping the separator itself. For
// "/home/a/b.txt" the last one is at index 7, which gives "/home/a"; a bare file name has none and
// gives an empty string.
QString FolderOf(const QString& path)
{
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut);
}

QString ContactDragFormat()
{
    return QStringLiteral("Quorvantis Name *");
}

namespace {

// Size in bytes of one field including its terminating zero, so 127 bytes remain for text.
// Changing it changes the drag format, and DecodeContactDrag would then refuse blocks of the old
// size.
constexpr int kDragField = 128;

// Writes only the text bytes; the terminator and padding come from the zeros the caller filled the
// block with, so the block must be zeroed and reach at least kDragField bytes past offset.
void PutField(QByteArray& block, int offset, QString text)
{
    QByteArray bytes = text.toUtf8();
    // Cut whole characters until the text leaves room for the terminating zero.
    while (bytes.size() >= kDragField) {
        // A character outside the basic plane takes two UTF-16 units, and removing just one would
        // leave half a pair that cannot be encoded. The limit is in bytes, not characters: 64
        // letters of two bytes each make 128, so one is cut and 126 bytes are stored.
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
        bytes = text.toUtf8();
    }
    std::copy(bytes.cbegin(), bytes.cend(), block.begin() + offset);
}

// Reads up to the first zero. A field with no zero at all is cut to 127 bytes, so data from
// elsewhere cannot give a longer text than PutField writes.
QString GetField(const QByteArray& block, int offset)
{
    const QByteArray field = block.mid(offset, kDragField);
    const qsizetype end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field.left(kDragField - 1) : field.left(end));
}

} // namespace

// The e-mail address fills bytes 0 to 127 and the nickname 128 to 255. Overlong values are
// shortened without notice, so a decoded address can differ from the one passed in.
QByteArray EncodeContactDrag(const QString& email, const QString& nickname)
{
    QByteArray block(2 * kDragField, '\0');
    PutField(block, 0, email);
    PutField(block, kDragField, nickname);
    return block;
}

// Only the total size of 256 bytes is checked; the contents are not, so either returned text may
// be empty.
std::optional<std::pair<QString, QString>> DecodeContactDrag(const QByteArray& data)
{
    if (data.size() != 2 * kDragField)
        return std::nullopt;
    return std::make_pair(GetField(data, 0), GetField(data, kDragField));
}

std::unique_ptr<Packet> MakeUpdateNickname(const QString& email)
{
    auto packet = NewPacket(kServer, QStringLiteral("UPDATENICKNAME"));
    packet->AddStringParam(email);
    return packet;
}

// Flattens the pairs into alternating address and group parameters: two pairs give address, group,
// address, group. One packet can therefore cover several removals.
std::unique_ptr<Packet> MakeDeleteNames(const QList<std::pair<QString, QString>>& pairs)
{
    auto packet = NewPacket(kServer, QStringLiteral("DELETENAMES"));
    for (const auto& [email, group] : pairs) {
        packet->AddStringParam(email);
        packet->AddStringParam(group);
    }
    return packet;
}

std::unique_ptr<Packet> MakeDeleteGroups(const QString& group)
{
    auto packet = NewPacket(kServer, QStringLiteral("DELETEGROUPS"));
    packet->AddStringParam(group);
    return packet;
}

std::unique_ptr<Packet> MakeChatWaitFor(const QString& conference, const QString& email,
                                        const QString& nickname)
{
    auto packet = NewPacket(kServer, QStringLiteral("CHATWAITFOR"));
    packet->AddStringParam(conference);
    packet->AddStringParam(email);
    packet->AddStringParam(nickname);
    return packet;
}

// Addressed to the invitee and not to "SERVER". The nickname sent is the inviting user's own,
// whereas MakeChatWaitFor carries the invitee's.
std::unique_ptr<Packet> MakeChatInvite(const QString& invitee, const QString& conference,
                                       const QString& ownNickname, const QString& title)
{
    auto packet = NewPacket(invitee, QStringLiteral("CHATINVITE"));
    packet->AddStringParam(conference);
    packet->AddStringParam(ownNickname);
    packet->AddStringParam(title);
    return packet;
}

} // namespace ContactCommands

// ---- the commands ---------------------------------------------------------------------------

using namespace ContactCommands;

// Copies the texts, so the reference stays usable after the entry has left the list. An entry
// without a group is recorded as not being in the offline group.
ContactRef ContactRef::Of(const ContactEntry& entry)
{
    return {entry.m_strEmail, entry.m_strNickname, entry.m_strGroup,
            entry.m_pGroup && entry.m_pGroup->m_bOfflineGroup};
}

CContactCommands::CContactCommands(CContactList& list, ISessionLink& session,
                                   IContactCommandUi& ui, IBrowserLauncher& browser,
                                   CSettingsStore* settings)
    : m_list(list), m_session(session), m_ui(ui), m_browser(browser), m_pSettings(settings)
{
}

QString CContactCommands::UserEmail() const
{
    return m_session.UserEmail();
}

void CContactCommands::AskSignOn()
{
    m_session.AskSignOn();
}

void CContactCommands::OpenConferenceCenter()
{
    if (m_ui.Offers(ContactWindow::ConferenceCenter))
        m_ui.OpenConferenceCenter();
}

// Tests the window here as well, so a call made while the editor is not offered does nothing,
// whatever state the button is in.
void CContactCommands::OpenContactEditor(bool find)
{
    if (m_ui.Offers(ContactWindow::ContactEditor))
        m_ui.OpenContactEditor(find);
}

// The table is asked first and the offered windows can only take items away: SendFile stays grey
// in the Offline menu even when file transfer is offered. The last four commands open none of
// these windows, so the table alone decides for them.
bool CContactCommands::IsRowItemEnabled(RowMenu menu, RowCommand command) const
{
    if (!RowItemEnabled(menu, command))
        return false;
    switch (command) {
    case RowCommand::SendMessage:
        return m_ui.Offers(ContactWindow::Composer);
    case RowCommand::SendFile:
        return m_ui.Offers(ContactWindow::FileTransfer);
    case RowCommand::ViewLog:
        return m_ui.Offers(ContactWindow::Log);
    case RowCommand::ViewInfo:
        return m_ui.Offers(ContactWindow::UserInfo);
    case RowCommand::Conference:
        return m_ui.Offers(ContactWindow::Conference);
    case RowCommand::SendEmail:
    case RowCommand::UpdateNickname:
    case RowCommand::Block:
    case RowCommand::RemoveUser:
        return true;
    }
    return false;
}

bool CContactCommands::IsGroupItemEnabled(GroupCommand command) const
{
    switch (command) {
    case GroupCommand::SendGroup:
        return m_ui.Offers(ContactWindow::SendGroup);
    case GroupCommand::MessageGroup:
        return m_ui.Offers(ContactWindow::Composer);
    case GroupCommand::GroupConference:
        return m_ui.Offers(ContactWindow::Conference);
    case GroupCommand::RemoveGroup:
        return true;
    }
    return false;
}

RowMenu CContactCommands::MenuFor(const ContactEntry& entry) const
{
    return ChooseRowMenu(entry, m_session.UserEmail());
}

// Only dispatches; IsRowItemEnabled is not consulted here, so whatever checks a command needs
// belong in its own method.
void CContactCommands::RunRowCommand(const ContactRef& row, RowCommand command)
{
    switch (command) {
    case RowCommand::SendMessage:
        StartMessage(row, QString());
        break;
    case RowCommand::SendFile:
        SendFile(row);
        break;
    case RowCommand::SendEmail:
        SendEmail(row);
        break;
    case RowCommand::ViewLog:
        ViewLog(row);
        break;
    case RowCommand::ViewInfo:
        ViewInfo(row);
        break;
    case RowCommand::UpdateNickname:
        UpdateNickname(row);
        break;
    case RowCommand::Block:
        ToggleBlock(row);
        break;
    case RowCommand::RemoveUser:
        RemoveUser(row);
        break;
    case RowCommand::Conference:
        Conference(row);
        break;
    }
}

void CContactCommands::RunGroupCommand(const QString& group, GroupCommand command)
{
    switch (command) {
    case GroupCommand::SendGroup:
        SendGroup(group);
        break;
    case GroupCommand::MessageGroup:
        MessageGroup(group);
        break;
    case GroupCommand::GroupConference:
        GroupConference(group);
        break;
    case GroupCommand::RemoveGroup:
        RemoveGroup(group);
        break;
    }
}

// Matches both address and group, because one address can be listed in several groups. The result
// points into the list and may be stale once the list changes, so callers must not use it after a
// dialog; null means the row is gone.
const ContactEntry* CContactCommands::Lookup(const ContactRef& row) const
{
    for (const ContactEntry* entry : m_list.EntriesOf(row.m_strEmail)) {
        if (entry->m_strGroup == row.m_strGroup)
            return entry;
    }
    return nullptr;
}

// Returns true at once for a contact who is not away. Otherwise the entry may no longer exist when
// this returns, so callers continue with their own copies.
bool CContactCommands::AwayConfirmed(const ContactEntry& entry)
{
    if (!entry.m_bAway)
        return true;
    // The question runs a modal loop: copy what it shows before the list can change.
    const QString nickname = entry.m_strNickname;
    const QString email = entry.m_strEmail;
    const QString message = entry.m_strAwayMessage;
    return m_ui.ConfirmAway(nickname, email, message);
}

// Owns the packet for the length of the call and frees it on return, so callers have nothing to
// clean up.
void CContactCommands::Post(std::unique_ptr<Packet> packet)
{
    m_session.PostPacket(*packet, 1);
}

// The checks run from cheap to interactive: the row must still exist and not be blocked, the user
// must be signed on, the composer must be offered, and only then is the away question asked.
void CContactCommands::StartMessage(const ContactRef& row, const QString& startText)
{
    const ContactEntry* entry = Lookup(row);
    if (!entry || entry->m_bBlocked)
        return;
    // While a reconnect is under way the command just ends, since a sign-on prompt would cut
    // across it. In both cases the message is not started later; the user has to repeat the
    // action.
    if (!m_session.IsSignedOn()) {
        if (!m_session.IsReconnecting())
            m_session.AskSignOn();
        return;
    }
    if (!m_ui.Offers(ContactWindow::Composer))
        return;
    // Copied before the away question, whose event loop may let the entry be removed.
    const QString email = entry->m_strEmail;
    const QString nickname = entry->m_strNickname;
    // With Ctrl held the contact joins the current composer and startText is not used. Answering
    // No ends the command instead of falling through to a new composer; Ctrl without a current
    // composer takes the normal path below.
    if (m_bCtrlDown && m_ui.HasComposer()) {
        if (AwayConfirmed(*entry))
            m_ui.AddToComposer(email, nickname);
        return;
    }
    if (!AwayConfirmed(*entry))
        return;
    ContactInfo who;
    who.m_strEmail = email;
    who.m_strNickname = nickname;
    m_ui.NewComposer(startText, {who});
}

void CContactCommands::OfferFiles(const ContactRef& row, const QStringList& paths)
{
    if (m_ui.Offers(ContactWindow::FileTransfer) && !paths.isEmpty())
        m_ui.StartSending(row.m_strEmail, row.m_strNickname, paths);
}

// Works from the copied row alone and does not look it up again, so a list change during the file
// dialog does not affect it.
void CContactCommands::SendFile(const ContactRef& row)
{
    if (!m_ui.Offers(ContactWindow::FileTransfer))
        return;
    const QString folder = m_pSettings ? m_pSettings->Get(SettingKey::FileTransferDir) : QString();
    const QString path = m_ui.ChooseFileToSend(folder);
    if (path.isEmpty())
        return;
    // The folder is stored only after a file was chosen, so cancelling keeps the previous one as
    // the next starting point.
    if (m_pSettings)
        m_pSettings->Set(SettingKey::FileTransferDir, FolderOf(path));
    m_ui.StartSending(row.m_strEmail, row.m_strNickname, {path});
}

void CContactCommands::SendEmail(const ContactRef& row)
{
    OpenInBrowser(m_browser, MailtoAddress(row.m_strEmail));
}

void CContactCommands::ViewLog(const ContactRef& row)
{
    if (m_ui.Offers(ContactWindow::Log))
        m_ui.ViewLog(row.m_strEmail, row.m_strNickname);
}

void CContactCommands::ViewInfo(const ContactRef& row)
{
    if (m_ui.Offers(ContactWindow::UserInfo))
        m_ui.ViewInfo(row.m_strEmail, row.m_strNickname);
}

// A row that has gone sends nothing and opens no wait dialog. The request has to be posted before
// the wait, because it is the reply that ends it.
void CContactCommands::UpdateNickname(const ContactRef& row)
{
    if (!Lookup(row))
        return;
    Post(MakeUpdateNickname(row.m_strEmail));
    // CHANGENICKNAME stores the new name and ends the wait; Cancel leaves the old name.
    m_session.RunWaitDialog();
}

// Takes the direction from the list's state at this moment, not from the menu the user saw.
// Blocking goes by address alone; the row's group only serves to check that the row still exists.
void CContactCommands::ToggleBlock(const ContactRef& row)
{
    if (!Lookup(row))
        return;
    if (m_list.IsBlocked(row.m_strEmail))
        m_list.UnblockContact(row.m_strEmail);
    else
        m_list.BlockContact(row.m_strEmail, true);
}

void CContactCommands::RemoveUser(const ContactRef& row)
{
    // A row that went while its menu was open (a sign-off, the server's own edit) is not
    // removed again: the packet would wait for the next sign-on.
    if (!Lookup(row))
        return;
    // In a normal group only this one membership goes, without a question; the contact stays in
    // other groups.
    if (!row.m_bOfflineGroup) {
        Post(MakeDeleteNames({{row.m_strEmail, row.m_strGroup}}));
        m_list.RemoveContact(row.m_strEmail, row.m_strGroup);
        return;
    }
    if (!m_ui.AskYesNo(RemoveFromAllQuestion()))
        return;
    // The groups are gathered after the question, so changes made while it was open count.
    // Collecting them into a separate list also keeps the loop independent of the list it is
    // shrinking: a contact in two groups gives two packets and two local removals.
    QStringList groups;
    m_list.FindContact(row.m_strEmail, QString(), &groups);
    for (const QString& group : groups) {
        Post(MakeDeleteNames({{row.m_strEmail, group}}));
        m_list.RemoveContact(row.m_strEmail, group);
    }
}

// Sends two packets for each invitee: the server is told first whom the conference waits for, then
// the invitation goes to that contact. Both must carry the same conference name.
void CContactCommands::Invite(const QString& conference, const QString& email,
                              const QString& nickname, const QString& title)
{
    Post(MakeChatWaitFor(conference, email, nickname));
    Post(MakeChatInvite(email, conference, m_session.OwnNickname(), title));
}

void CContactCommands::Conference(const ContactRef& row)
{
    if (!m_ui.Offers(ContactWindow::Conference))
        return;
    const QString title = PrivateConferenceTitle();
    const QString conference = m_ui.OpenConference(title);
    // An empty name means there is no conference to invite to. On the user's own row the window
    // opens but nobody is invited.
    if (conference.isEmpty() || row.m_strEmail == m_session.UserEmail())
        return;
    Invite(conference, row.m_strEmail, row.m_strNickname, title);
}

void CContactCommands::SendGroup(const QString& group)
{
    const ContactGroup* g = m_list.FindGroup(group);
    if (g && m_ui.Offers(ContactWindow::SendGroup))
        m_ui.SendGroup(m_list.GetGroupSnapshot(g));
}

// Passes on the snapshot's contacts unfiltered, while GroupConference keeps only those online.
void CContactCommands::MessageGroup(const QString& group)
{
    const ContactGroup* g = m_list.FindGroup(group);
    if (g && m_ui.Offers(ContactWindow::Composer))
        m_ui.NewComposer(QString(), m_list.GetGroupSnapshot(g).m_listContacts);
}

void CContactCommands::GroupConference(const QString& group)
{
    const ContactGroup* g = m_list.FindGroup(group);
    if (!g || !m_ui.Offers(ContactWindow::Conference))
        return;
    // Take the members before the window opens: opening may run the event loop.
    const GroupSnapshot snapshot = m_list.GetGroupSnapshot(g);
    const QString own = m_session.UserEmail();
    // Leaves out offline members and the user's own address. With the user, one online and one
    // offline contact in the group, one invitation goes out; with nobody left the window still
    // opens.
    QList<ContactInfo> invitees;
    for (const ContactInfo& member : snapshot.m_listContacts) {
        if (member.m_bOnline && member.m_strEmail != own)
            invitees.append(member);
    }
    const QString title = GroupConferenceTitle();
    const QString conference = m_ui.OpenConference(title);
    if (conference.isEmpty())
        return;
    for (const ContactInfo& member : invitees)
        Invite(conference, member.m_strEmail, member.m_strNickname, title);
}

// The members must be read before m_list.RemoveGroup, which takes away the group they are found
// through. The server gets the memberships first and the group itself second.
void CContactCommands::RemoveGroup(const QString& group)
{
    const ContactGroup* g = m_list.FindGroup(group);
    if (!g)
        return;
    QList<std::pair<QString, QString>> pairs;
    for (const ContactInfo& member : m_list.GetGroupSnapshot(g).m_listContacts)
        pairs.append({member.m_strEmail, group});
    // An empty group skips this packet, which would otherwise carry no parameters; the group is
    // still deleted.
    if (!pairs.isEmpty())
        Post(MakeDeleteNames(pairs));
    Post(MakeDeleteGroups(group));
    m_list.RemoveGroup(group);
}

// Looks the row up again and tests the flag as it is now, so a click on a row whose messages are
// no longer held opens nothing.
void CContactCommands::OpenHeldMessages(const ContactRef& row)
{
    const ContactEntry* entry = Lookup(row);
    if (entry && entry->m_bHeldMessages)
        m_ui.ShowHeldMessages(row.m_strEmail);
}
