#pragma once

// What the user can do with one contact row or one group header: which menu opens, which of its
// items are enabled, and what each command sends and changes. The commands that hand over to
// another window (composer, log, conference, file transfer, Send Group, user information) ask
// IContactCommandUi; an item whose window the program does not offer is shown disabled.
//
// Core only: the questions, messages and other windows are reached through IContactCommandUi,
// the session through ISessionLink.

#include "contacts/ContactList.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CSettingsStore;
class IBrowserLauncher;
class ISessionLink;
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

// The windows the commands hand over to; a window the program does not offer leaves its
// items and buttons disabled.
enum class ContactWindow
{
    Composer,
    Log,
    UserInfo,
    Conference,
    FileTransfer,
    SendGroup,
    ConferenceCenter, // the pane's conference button
    ContactEditor,    // the pane's Find and Add buttons
};

// The questions and messages of the commands, and the windows they open.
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

    virtual bool Offers(ContactWindow window) const = 0;
    // The current composer.
    virtual bool HasComposer() const = 0;
    virtual void AddToComposer(const QString& email, const QString& nickname) = 0;
    // A new composer, made current, shown with the caret after the start text, brought to the
    // front, then the recipients added in order.
    virtual void NewComposer(const QString& startText, const QList<ContactInfo>& recipients) = 0;
    // Raises the open log window of the contact, or opens and registers one.
    virtual void ViewLog(const QString& email, const QString& nickname) = 0;
    // A new user information window.
    virtual void ViewInfo(const QString& email, const QString& nickname) = 0;
    // The contact's held messages, each in a message window.
    virtual void ShowHeldMessages(const QString& email) = 0;
    // Opens, registers and shows a conference window with the title; gives its conference name.
    virtual QString OpenConference(const QString& title) = 0;
    // Offers the files and folders to the contact.
    virtual void StartSending(const QString& email, const QString& nickname,
                              const QStringList& paths) = 0;
    virtual void SendGroup(const GroupSnapshot& group) = 0;
    virtual void OpenConferenceCenter() = 0;
    // The contact list editor, in find mode or to add a contact.
    virtual void OpenContactEditor(bool find) = 0;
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
    // settings: "FileTransferDir" (none: the file dialog starts anywhere and nothing is kept).
    CContactCommands(CContactList& list, ISessionLink& session, IContactCommandUi& ui,
                     IBrowserLauncher& browser, CSettingsStore* settings = nullptr);

    void ShowMessage(const QString& text) { m_ui.ShowMessage(text); }
    bool Offers(ContactWindow window) const { return m_ui.Offers(window); }
    QString UserEmail() const;
    // A click on the pane's sign-on prompt: signs off and asks for a user.
    void AskSignOn();
    // The pane's bottom buttons.
    void OpenConferenceCenter();
    void OpenContactEditor(bool find);

    // The Ctrl key held over a row (the pane keeps it up to date).
    void SetCtrlDown(bool down) { m_bCtrlDown = down; }
    bool IsCtrlDown() const { return m_bCtrlDown; }

    // Enabled in the menu: the table, and the window the command hands over to.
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
    ISessionLink& m_session;
    IContactCommandUi& m_ui;
    IBrowserLauncher& m_browser;
    CSettingsStore* m_pSettings;
    bool m_bCtrlDown = false;
};
