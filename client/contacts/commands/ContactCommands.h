#pragma once

// What the user can do with one contact row or one group header: which menu opens, which of its
// items are enabled, and what each command sends and changes. The commands that hand over to
// another window (composer, log, conference, file transfer, Send Group, user information) call
// the hooks the windows' owner fills in; an item whose hook is missing is shown disabled.
//
// Core only: the questions and messages reach the screen through IContactCommandUi, packets
// leave through IContactSession.

#include "contacts/ContactList.h"
#include "session/UserProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CSessionWnd;
class CSettingsStore;
class Packet;

// ---- menus ----------------------------------------------------------------------------------

enum class RowMenu
{
    Online,
    Offline,
    Own,
    Blocked
};

// The items of the row menus, in menu order (separators come after SendEmail, ViewInfo and
// RemoveUser). Block is "Block User", or "Unblock User" in the blocked menu.
enum class RowCommand
{
    SendMessage,
    SendFile,
    SendEmail,
    ViewLog,
    ViewInfo,
    UpdateNickname,
    Block,
    RemoveUser,
    Conference
};
inline constexpr RowCommand kRowCommands[] = {
    RowCommand::SendMessage, RowCommand::SendFile,   RowCommand::SendEmail,
    RowCommand::ViewLog,     RowCommand::ViewInfo,   RowCommand::UpdateNickname,
    RowCommand::Block,       RowCommand::RemoveUser, RowCommand::Conference};

enum class GroupCommand
{
    SendGroup,
    MessageGroup,
    GroupConference,
    RemoveGroup // after a separator
};
inline constexpr GroupCommand kGroupCommands[] = {
    GroupCommand::SendGroup, GroupCommand::MessageGroup, GroupCommand::GroupConference,
    GroupCommand::RemoveGroup};

namespace ContactCommands {

// Blocked first, then the user's own row, then online (shown, outside Offline Users).
RowMenu ChooseRowMenu(const ContactEntry& entry, const QString& ownEmail);
// The fixed enabled/grey table of the four row menus.
bool RowItemEnabled(RowMenu menu, RowCommand command);
QString RowItemText(RowMenu menu, RowCommand command);
bool SeparatorAfter(RowCommand command);
QString GroupItemText(GroupCommand command);
bool SeparatorBefore(GroupCommand command);

// Texts of the commands.
QString RemoveFromAllQuestion(); // "Are you sure?\r\nThis will remove this user from all ..."
QString PrivateConferenceTitle();
QString GroupConferenceTitle();
QString FileDialogFilter();
QString MailtoAddress(const QString& email);
// The folder part of a chosen path, up to its last separator.
QString FolderOf(const QString& path);

// A contact dragged from a row: the private format "Quorvantis Name *" holding two 128-byte
// text fields, the e-mail address and the nickname, each at most 127 bytes of UTF-8 and
// zero-padded. Decoding gives none for data of another size.
QString ContactDragFormat();
QByteArray EncodeContactDrag(const QString& email, const QString& nickname);
std::optional<std::pair<QString, QString>> DecodeContactDrag(const QByteArray& data);

// Packets the commands send, each to "SERVER" unless said otherwise.
std::unique_ptr<Packet> MakeUpdateNickname(const QString& email);
std::unique_ptr<Packet> MakeDeleteNames(const QList<std::pair<QString, QString>>& pairs);
std::unique_ptr<Packet> MakeDeleteGroups(const QString& group);
std::unique_ptr<Packet> MakeChatWaitFor(const QString& conference, const QString& email,
                                        const QString& nickname);
// To the invitee.
std::unique_ptr<Packet> MakeChatInvite(const QString& invitee, const QString& conference,
                                       const QString& ownNickname, const QString& title);

} // namespace ContactCommands

// ---- what the commands reach ----------------------------------------------------------------

// The session as the commands see it. CSessionWnd stands behind it in the program
// (MakeSessionAdapter); tests record.
class IContactSession
{
public:
    virtual ~IContactSession() = default;
    virtual void PostPacket(const Packet& packet, int queueStatus) = 0;
    virtual QString UserEmail() const = 0;
    virtual QString OwnNickname() const = 0;
    virtual bool IsSignedOn() const = 0;
    virtual bool IsReconnecting() const = 0;
    // LogOff, then SignOn in mode 0 with no address, so the login dialog asks for the user.
    virtual void SignOnAsked() = 0;
    // The last INFO received.
    virtual CUserProfile LastInfo() const = 0;
};
std::unique_ptr<IContactSession> MakeSessionAdapter(CSessionWnd& session);

// The questions and messages of the commands.
class IContactCommandUi
{
public:
    virtual ~IContactCommandUi() = default;
    // The away confirmation; true on "Yes".
    virtual bool ConfirmAway(const QString& nickname, const QString& email,
                             const QString& awayMessage) = 0;
    // A question with Yes and No; true on "Yes".
    virtual bool AskYesNo(const QString& text) = 0;
    // A message with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The file-open dialog starting in folder; empty when cancelled.
    virtual QString ChooseFileToSend(const QString& folder) = 0;
};

// Operations of other windows. Missing ones leave their items disabled.
struct ContactCommandHooks
{
    // The server wait dialog of the main window; true when the answer closed it.
    std::function<bool()> runWaitDialog;
    // The main window's current composer.
    std::function<bool()> hasComposer;
    std::function<void(const QString& email, const QString& nickname)> addToComposer;
    // A new composer, made current, shown with the caret after the start text, brought to the
    // front, then the recipients added in order.
    std::function<void(const QString& startText, const QList<ContactInfo>& recipients)> newComposer;
    // Raises the open log window of the contact, or opens and registers one.
    std::function<void(const QString& email, const QString& nickname)> viewLog;
    // A new user information window.
    std::function<void(const QString& email, const QString& nickname)> viewInfo;
    // Opens, registers and shows a conference window with the title; gives its conference name.
    std::function<QString(const QString& title)> openConference;
    // Offers the files and folders to the contact.
    std::function<void(const QString& email, const QString& nickname, const QStringList& paths)>
        startSending;
    std::function<void(const GroupSnapshot& group)> sendGroup;
    std::function<void(const QString& email)> showHeldMessages;
    std::function<void(const QString& url)> openInBrowser;
};

// One row as it was when the user acted on it; the commands look the entry up again when they
// run, since the list may change while a menu or a question is open.
struct ContactRef
{
    QString m_strEmail;
    QString m_strNickname;
    QString m_strGroup;
    bool m_bOfflineGroup = false;

    static ContactRef Of(const ContactEntry& entry);
};

class CContactCommands
{
public:
    CContactCommands(CContactList& list, IContactSession& session, IContactCommandUi& ui,
                     CSettingsStore* settings = nullptr);

    void SetHooks(ContactCommandHooks hooks) { m_hooks = std::move(hooks); }
    void SetSettings(CSettingsStore* settings) { m_pSettings = settings; }
    void ShowMessage(const QString& text) { m_ui.ShowMessage(text); }
    const ContactCommandHooks& Hooks() const { return m_hooks; }
    IContactSession& Session() { return m_session; }

    // The Ctrl key held over a row (the pane keeps it up to date).
    void SetCtrlDown(bool down) { m_bCtrlDown = down; }
    bool IsCtrlDown() const { return m_bCtrlDown; }

    // Enabled in the menu: the table, and the hook the command hands over to.
    bool IsRowItemEnabled(RowMenu menu, RowCommand command) const;
    bool IsGroupItemEnabled(GroupCommand command) const;
    RowMenu MenuFor(const ContactEntry& entry) const;

    void RunRowCommand(const ContactRef& row, RowCommand command);
    void RunGroupCommand(const QString& group, GroupCommand command);

    void StartMessage(const ContactRef& row, const QString& startText);
    void OfferFiles(const ContactRef& row, const QStringList& paths);
    void SendFile(const ContactRef& row);
    void SendEmail(const ContactRef& row);
    void ViewLog(const ContactRef& row);
    void ViewInfo(const ContactRef& row);
    void UpdateNickname(const ContactRef& row);
    void ToggleBlock(const ContactRef& row);
    void RemoveUser(const ContactRef& row);
    void Conference(const ContactRef& row);

    void SendGroup(const QString& group);
    void MessageGroup(const QString& group);
    void GroupConference(const QString& group);
    void RemoveGroup(const QString& group);

    // The indicator area clicked on a row with held messages.
    void OpenHeldMessages(const ContactRef& row);

private:
    const ContactEntry* Lookup(const ContactRef& row) const;
    bool AwayConfirmed(const ContactEntry& entry);
    void Post(std::unique_ptr<Packet> packet);
    void Invite(const QString& conference, const QString& email, const QString& nickname,
                const QString& title);

    CContactList& m_list;
    IContactSession& m_session;
    IContactCommandUi& m_ui;
    CSettingsStore* m_pSettings;
    ContactCommandHooks m_hooks;
    bool m_bCtrlDown = false;
};
