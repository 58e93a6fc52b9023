#pragma once

// The session's side of one-to-one messaging: the handlers of the messaging command words
// (messages and their receipts, writing notices, the log, offline messages, find and the
// online users), the held messages and the open log windows. It installs its handlers on the
// session at construction and reaches the windows through IMessagingUi, which the widget
// layer implements and tests record.

#include "messaging/Composer.h"
#include "messaging/FindRules.h"
#include "messaging/HeldMessages.h"
#include "messaging/LogController.h"
#include "messaging/MessageBody.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

class CContactList;
class CMessagingController;
class CSettingsStore;
class ISessionLink;
class ISessionUi;
class ISoundPlayer;

// What a message window shows: the message and the preferences that shape the window.
struct MessageWindowData
{
    QString m_strSender;        // the sender's address
    QString m_strSenderDisplay; // "nickname (address)" for a contact, else the address
    MessageBody m_body;
    QDateTime m_time;
    int m_nPlacement = 0;     // "New Message Location", or 0 for a window opened on request
    bool m_bActivate = false; // opened on request: activated; arrived: shown without focus
    QString m_strFont;        // "Message Font"
    int m_nFontSize = 10;     // "Message Font Size"
    int m_nTextWidth = 0;     // "Message Width"
    bool m_bCloseOnReply = false;
};

// The windows the handlers open and the tray's notification of held messages.
class IMessagingUi
{
public:
    virtual ~IMessagingUi() = default;
    virtual void ShowMessageWindow(const MessageWindowData& data) = 0;
    // Message windows open now.
    virtual int MessageWindowCount() const = 0;
    // The tray blinks while any sender's messages are held.
    virtual void NoteHeldMessage(const QString& email) = 0;
    virtual void ClearHeldMessage(const QString& email) = 0;
    // A new log window that takes the controller over; shown at once.
    virtual void OpenLogWindow(std::unique_ptr<CLogController> log) = 0;
    // An open log window is shown again and brought to the foreground.
    virtual void RaiseLogWindow(CLogController& log) = 0;
    // Sign-off: the window goes without Done's receipts.
    virtual void CloseLogWindow(CLogController& log) = 0;
};

// The composers' link to the session, the contact list and the open logs. The controller
// holds one for all of them.
class CSessionComposerHost final : public IComposerHost
{
public:
    CSessionComposerHost(ISessionLink& session, CMessagingController& messaging)
        : m_session(session), m_messaging(messaging)
    {
    }

    void PostPacket(const Packet& packet) override;
    bool IsConnected() override;
    void StoreSendIfOffline(int nValue) override;
    RecipientPresence Presence(const QString& email) override;
    QString OwnEmail() override;
    QString PersonalMessage() override;
    QString NewMessageId() override;
    QDateTime Now() override;
    void MarkPending(const QString& email, const QString& id) override;
    CLogController* FindLog(const QString& email) override;

    // Every contact once, in group order, as the check list shows them.
    RecipientList AllContacts();

    // "Send If Offline" as the session holds it.
    bool SendIfOffline() const;

private:
    ISessionLink& m_session;
    CMessagingController& m_messaging;
};

class CMessagingController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ISessionLink& session;
        CContactList& contacts;
        ISessionUi& sessionUi; // status line, message boxes
        IMessagingUi& ui;
        ISoundPlayer& sounds;
        const CSettingsStore& settings;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit CMessagingController(Services services, QObject* parent = nullptr);
    ~CMessagingController() override;

    CContactList& Contacts() { return m_contacts; }
    QDateTime Now() const { return m_fnNow(); }

    // --- Held messages ---------------------------------------------------------------------
    const CHeldMessages& HeldMessages() const { return m_heldMessages; }
    // The waiting-message mark of a contact: its messages open in message windows, as many
    // as may be open at once; the rest stay held and the mark stays.
    void ShowHeldMessagesOf(const QString& email);
    // The tray and the main window: every held message in the "New Messages" log window.
    void ShowHeldMessages();

    // --- Log windows -----------------------------------------------------------------------
    CLogRegistry& Logs() { return m_logs; }
    // Opens the log of a key (an address, or "ALL"), or brings its open window forward.
    void OpenLog(const QString& key, const QString& nickname);
    void MarkInLogWindows(const QString& to, const QString& from, const QString& id, int nState);
    // A log row opened in a message window: the receipts and the seen mark it needs.
    void LogRowOpened(CLogController& log, int row);
    MessageWindowData WindowDataFor(const CMessageRecord& record) const;
    // The session's side of a log the caller builds itself (tools, pictures).
    ILogHost& LogHostForTools() { return m_logHost; }

    // --- Composers ------------------------------------------------------------------------
    // The composer of a new window: every contact in check-list order, "Send If Offline" as the
    // session holds it; its boxes open in the window through ui.
    std::unique_ptr<CComposer> NewComposer(IComposerUi& ui, const QString& quotedText = {});

    // --- Message windows -------------------------------------------------------------------
    // Close, window close, Ctrl+X and Reply: the sender learns the message was read.
    void MessageWindowDone(const QString& sender, const QString& id);
    // The Block button's Yes: the sender goes on the block list, as on the Block List page.
    void BlockSender(const QString& email);
    // "nickname (address)" for a contact, else the address.
    QString SenderDisplay(const QString& email) const;
    // A message window's data for a message of sender; its texts are cut to what a window
    // shows (the held record and the log keep them whole).
    MessageWindowData WindowData(const QString& sender, const MessageBody& body,
                                 const QDateTime& time, int placement, bool activate) const;

    // --- Find and online users -------------------------------------------------------------
    // FINDWITHONLINE behind the wait dialog. With empty criteria nothing is sent and "You
    // must enter some search criteria." is shown; an answer is in LastFindResponse.
    enum class FindOutcome
    {
        NoCriteria,
        Cancelled,
        Answered,
    };
    FindOutcome Find(const FindCriteria& criteria);
    const FindResponse& LastFindResponse() const { return m_lastFind; }
    // BROWSEONLINE behind the wait dialog; false when the user cancelled the wait. The rows
    // arrive through onlineUsers.
    bool BrowseOnline();
    // "Add to Contact List" of the online users: the contact list changes at once and the
    // server hears it through a batch. False when the user is in the group already ("This
    // user is already in your contact list." has been shown).
    bool AddOnlineUser(const OnlineUser& user, const QString& group);

signals:
    // ONLINEUSERS arrived: the rows in display order.
    void onlineUsers(const QList<OnlineUser>& users);
    // A message was newly held (a desktop notice may tell of it): its sender and its text.
    void messageHeld(const QString& from, const QString& text);
    // The number of held messages changed.
    void heldCountChanged(int count);

public:
    // Queue status 1, and the session's wait dialog.
    void PostPacket(const Packet& packet);
    bool RunWaitDialog();
    void CloseWaitDialog();

private:
    // The log windows' link to the session.
    class LogHost : public ILogHost
    {
    public:
        explicit LogHost(CMessagingController& owner) : m_owner(owner) {}
        void PostPacket(const Packet& packet) override { m_owner.PostPacket(packet); }
        bool RunWaitDialog() override { return m_owner.RunWaitDialog(); }
        void CloseWaitDialog() override { m_owner.CloseWaitDialog(); }

    private:
        CMessagingController& m_owner;
    };

    void InstallHandlers();
    QString OwnEmail() const;
    QString LogSenderTextFor(const CMessageRecord& record) const;
    std::unique_ptr<CLogController> MakeLog(const QString& key, const QString& nickname);
    void ClearWaitingMark(const QString& email);
    void TellHeldCount();
    void OnSessionEnded();

    void OnMessage(const Packet& p);
    void OnMessageReceived(const Packet& p);
    void OnMessageRead(const Packet& p);
    void OnIncoming(const Packet& p);
    void OnCancelIncoming(const Packet& p);
    void OnLog(const Packet& p);
    void OnLogDone(const Packet& p);
    void OnOfflineMessages(const Packet& p);
    void OnReceivedMessages(const Packet& p);
    void OnSentMessages(const Packet& p);
    void OnFindResponse(const Packet& p);
    void OnOnlineUsers(const Packet& p);

    ISessionLink& m_session;
    CContactList& m_contacts;
    ISessionUi& m_sessionUi;
    IMessagingUi& m_ui;
    ISoundPlayer& m_sounds;
    const CSettingsStore& m_settings;
    std::function<QDateTime()> m_fnNow;
    QTimeZone m_zone;

    LogHost m_logHost{*this};
    CSessionComposerHost m_composerHost{m_session, *this};
    CHeldMessages m_heldMessages;
    int m_nToldHeldCount = 0;
    CLogRegistry m_logs;
    FindResponse m_lastFind;
};
