#pragma once

// The signed-on user's contact list in memory: named groups of contacts, the "Offline Users"
// group listing every offline contact, the block list, and per contact its presence and message
// indicators. The server keeps the master copy; the session rebuilds this model at every sign-on
// and drops it at sign-off. Nothing here is stored locally.
//
// E-mail addresses and group names compare exactly (case-sensitive); only the ordering of names
// ignores case. A contact in several groups has one entry per group; presence, away, blocked and
// the indicators are applied to all of its entries at once.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Packet;
struct ContactGroup;

// State of the unread indicator of an entry.
enum class UnreadIndicator
{
    None,
    One,
    Several
};

// One contact in one group.
struct ContactEntry
{
    QString m_strEmail;
    QString m_strNickname; // may be empty; may differ between the entries of one contact
    QString m_strGroup;    // name of the holding group
    bool m_bShown = false; // normal group: online; Offline Users: offline and listed there
    bool m_bAway = false;
    QString m_strAwayMessage;
    bool m_bBlocked = false;
    int m_nTyping = 0;         // INCOMING notices not yet matched; never below 0
    QStringList m_listPending; // ids of sent messages whose receipt is not yet confirmed
    QStringList m_listUnread;  // ids of messages the contact received but has not read
    bool m_bFlashOn = false;   // attention indicator lit
    bool m_bHeldMessages = false;
    ContactGroup* m_pGroup = nullptr; // the holding group (owner)

    bool IsTyping() const { return m_nTyping > 0; }
    bool IsPending() const { return !m_listPending.isEmpty(); }
    UnreadIndicator Unread() const;
};

struct ContactGroup
{
    QString m_strName;
    bool m_bExpanded = true;
    bool m_bOfflineGroup = false; // no context menu, no counts, expanded state stays local
    std::vector<std::unique_ptr<ContactEntry>> m_listEntries; // nickname order at insertion
    int m_nShown = 0;                                         // entries with m_bShown set

    // Cleared when a nickname change breaks the order; insertion then walks the list.
    bool m_bOrdered = true;

    int Count() const { return int(m_listEntries.size()); }
};

// A copy of one entry, owned by the caller.
struct ContactInfo
{
    QString m_strEmail;
    QString m_strNickname;
    QString m_strGroup; // filled only in group snapshots
    bool m_bOnline = false;
    bool m_bAway = false;

    friend bool operator==(const ContactInfo&, const ContactInfo&) = default;
};

// A copy of one group, owned by the caller.
struct GroupSnapshot
{
    QString m_strName;
    bool m_bExpanded = true;
    QList<ContactInfo> m_listContacts; // group order, each with m_strGroup set
};

// Online and offline counts of a group.
struct GroupCount
{
    int m_nOnline = 0;
    int m_nOffline = 0;
    friend bool operator==(const GroupCount&, const GroupCount&) = default;
};

// The 500 ms blink clock of the flashing entries. The default drives a QTimer; tests supply a
// fake and call the tick themselves.
class IFlashTimer
{
public:
    virtual ~IFlashTimer() = default;
    // (Re)starts the periodic timer; every period the callback given to SetCallback runs.
    virtual void Start(int nPeriodMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetCallback(std::function<void()> tick) = 0;
};

class CContactList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFlashPeriodMs = 500;

    // Receives every packet the model sends (SETGROUPVISIBILITY, ADDBLOCKED, DELETEBLOCKED),
    // each with queue status 1; the session posts a copy.
    using PacketSink = std::function<void(const Packet&)>;

    explicit CContactList(QObject* parent = nullptr);
    CContactList(std::unique_ptr<IFlashTimer> flashTimer, QObject* parent = nullptr);
    ~CContactList() override;

    void SetPacketSink(PacketSink sink) { m_fnSink = std::move(sink); }

    // Name of the special group.
    static QString OfflineGroupName();

    // Groups
    bool AddGroup(QString name, bool expanded);
    bool RemoveGroup(QString name);
    const ContactGroup* FindGroup(const QString& name) const;
    QStringList GetGroupNames() const;
    void SetGroupExpanded(const ContactGroup* group, bool expanded);
    GroupSnapshot GetGroupSnapshot(const ContactGroup* group) const;
    QList<GroupSnapshot> GetGroupSnapshots() const;
    QList<std::pair<QString, QString>> GetGroupMembers(const ContactGroup* group) const;
    QStringList GetOnlineMembers(const ContactGroup* group) const;
    GroupCount CountGroup(const ContactGroup* group) const;

    // Contacts
    bool AddContact(QString group, QString email, QString nickname);
    bool RemoveContact(QString email, QString group);
    std::optional<ContactInfo> FindContact(const QString& email, const QString& group,
                                           QStringList* groupNames = nullptr) const;
    QList<ContactInfo> GetUniqueContacts() const;
    void GetAllContacts(QStringList& emails, QStringList& nicknames, bool onlineOnly) const;
    bool SetNickname(QString email, QString nickname);
    bool SetNicknameInGroup(QString group, QString email, QString nickname);

    // Presence and indicators
    bool SetContactOnline(QString email, bool away);
    bool SetContactOffline(QString email);
    void SetAllOffline();
    bool SetAway(QString email, QString message);
    bool SetBack(QString email);
    bool TypingStarted(QString email);
    bool TypingStopped(QString email);
    bool MessagePending(QString email, QString messageId);
    bool MessageReceived(QString email, QString messageId);
    bool MessageRead(QString email, QString messageId);
    void SetFlashing(QString email, bool on);

    // Block list
    bool BlockContact(QString email, bool notifyServer);
    bool UnblockContact(QString email);
    bool IsBlocked(const QString& email) const;
    QStringList GetBlockList() const { return m_listBlocked; }

    // List as a whole
    void ToggleShowOffline();
    void Reset();

    // Holds back the change signals of many operations (a LOGGEDON list, a reconnection) and
    // sends one layoutChanged when the outermost batch ends, if anything changed.
    void BeginUpdate();
    void EndUpdate();
    class UpdateBatch
    {
    public:
        explicit UpdateBatch(CContactList& list) : m_list(list) { m_list.BeginUpdate(); }
        ~UpdateBatch() { m_list.EndUpdate(); }
        UpdateBatch(const UpdateBatch&) = delete;
        UpdateBatch& operator=(const UpdateBatch&) = delete;

    private:
        CContactList& m_list;
    };

    // Read access for the view
    const std::vector<std::unique_ptr<ContactGroup>>& Groups() const { return m_listGroups; }
    const ContactGroup* OfflineGroup() const { return m_pOfflineGroup.get(); }
    bool IsShowOffline() const { return m_bShowOffline; }
    QString ShowOfflineCaption() const; // "Hide Offline" while offline contacts are shown
    int GetState() const { return m_nState; }
    void SetState(int state); // the view sets 1 when the user clicks to sign on
    bool GetFlashPhase() const { return m_bFlashPhase; }
    QStringList GetFlashingList() const { return m_listFlashing; }
    // Every entry of the e-mail: normal groups in no particular order, then the Offline Users
    // entry. Empty when the address stands in no group.
    QList<const ContactEntry*> EntriesOf(const QString& email) const;
    int ContactCount() const { return int(m_hashContacts.size()); } // distinct e-mails

    // Ordering of names: case-insensitive, each character as its lower-case form.
    static int CompareNames(const QString& a, const QString& b);

signals:
    // Only the drawing of the entries of this e-mail changed (indicators, away, blocked,
    // nickname, flash): redraw their rows, no relayout.
    void entriesChanged(const QString& email);
    // Only the header of this group changed (its counts or expanded flag without rows coming or
    // going).
    void groupChanged(const ContactGroup* group);
    // Rows appear, disappear or move: lay the list out again.
    void layoutChanged();
    void showOfflineChanged(bool showOffline);
    void stateChanged(int state);

private:
    struct ContactRecord
    {
        QList<ContactEntry*> m_listEntries; // normal-group entries
        ContactEntry* m_pOffline = nullptr;
    };

    ContactGroup* MutableGroup(const ContactGroup* group) const;
    ContactGroup* GroupByName(const QString& name) const;
    int GroupIndex(const ContactGroup* group) const;
    ContactEntry* EntryIn(const ContactRecord& record, const ContactGroup* group) const;
    ContactEntry* InsertEntry(ContactGroup& group, const QString& email, const QString& nickname);
    void EraseEntry(ContactGroup& group, const ContactEntry* entry);
    void NoteRenamed(ContactGroup& group, const ContactEntry* entry);
    template <typename Fn> bool ForEachEntry(const QString& email, Fn&& fn);
    static void ClearIndicators(ContactEntry& entry);
    void Send(const QString& command, const QString& text, std::optional<qint32> value = {});
    void OnFlashTick();
    void NotifyLayout();
    void NotifyEntries(const QString& email);
    void NotifyGroup(const ContactGroup* group);
    void SetFlashLights(bool on);
    std::unique_ptr<ContactGroup> MakeOfflineGroup() const;

    std::vector<std::unique_ptr<ContactGroup>> m_listGroups;
    std::unique_ptr<ContactGroup> m_pOfflineGroup;
    QStringList m_listBlocked;
    QSet<QString> m_setBlocked; // same addresses, for lookup
    QStringList m_listFlashing;
    bool m_bFlashPhase = false;
    bool m_bShowOffline = false;
    int m_nState = 0;

    QHash<QString, ContactRecord> m_hashContacts; // e-mail -> its entries
    std::unique_ptr<IFlashTimer> m_pFlashTimer;
    PacketSink m_fnSink;
    int m_nBatchDepth = 0;
    bool m_bBatchDirty = false;
};
