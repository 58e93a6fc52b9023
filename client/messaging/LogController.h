#pragma once

// One log window's behaviour without the window: loading and paging through the server's
// log behind the wait dialog, held-message mode, the records it lists, search, removal,
// Done's read receipts, and which buttons are usable. The window draws the model and
// forwards the user's actions here; the session finds open logs through CLogRegistry.

#include "Packet.h"
#include "messaging/LogModel.h"
#include "messaging/LogRules.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// What a log needs from the session.
class ILogHost
{
public:
    virtual ~ILogHost() = default;
    virtual void PostPacket(const Packet& packet) = 0; // queue status 1
    virtual bool RunWaitDialog() = 0;                  // false when the user cancels the wait
    virtual void CloseWaitDialog() = 0;
};

class CLogController : public QObject
{
    Q_OBJECT

public:
    // The Sender column's text for a record (LogSenderText with the session's nicknames).
    using SenderText = std::function<QString(const CMessageRecord&)>;

    CLogController(const QString& key, const QString& nickname, const QString& ownEmail,
                   ILogHost& host, SenderText senderText, QObject* parent = nullptr);
    ~CLogController() override;

    const QString& Key() const { return m_strKey; }
    QString Caption() const;
    bool IsHeldMode() const { return m_bHeldMode; }
    CLogModel& Model() { return m_model; }
    const CLogModel& Model() const { return m_model; }

    bool IsMoreEnabled() const { return m_bMoreEnabled; }
    bool IsGetAllEnabled() const { return m_bGetAllEnabled; }
    bool IsRemoveEnabled() const { return m_bRemoveEnabled; }

    // Held-message mode: takes the records and sends MESSAGERECEIVED for each one that
    // someone else sent. They are listed when the window first shows, or at once when it
    // has shown already. Returns their senders, each once, for the session to clear marks.
    QStringList HandOver(RecordList records);

    // Every showing of the window: the first one loads.
    void Shown();
    void More();
    void GetAll();

    // A LOG page for this key arrived.
    void OnLogPage(RecordList records);
    // LOGDONE for this key.
    void OnLogDone();
    // A sent or received message added by the session; lowers the wanted count too.
    void AddRecord(std::unique_ptr<CMessageRecord> record);

    void HeaderClicked(LogColumn column);
    LogSearchResult Search(const QString& text, int nSelectedRow,
                           const std::function<bool()>& askRestartAtTop);
    // After the user confirmed: deletes the rows and sends REMOVELOGENTRY in tens.
    void Remove(const QList<int>& rows);
    // Sends MESSAGEREAD for the listed messages that still need one.
    void Done();
    // A row was opened in a message window. True when the session must mark it seen in
    // every open log (MarkInLogWindows with state 1); MESSAGERECEIVED has been sent then.
    bool RowOpened(int row);

    // The connection is gone: paging and removal stop; the window stays as it is.
    void ConnectionLost();

signals:
    void ButtonsChanged();

private:
    void Fetch(bool bNextPage);
    void ListRecord(std::unique_ptr<CMessageRecord> record);
    void SetButtons(bool bMore, bool bGetAll, bool bRemove);

    QString m_strKey;
    QString m_strNickname;
    QString m_strOwnEmail;
    ILogHost& m_host;
    SenderText m_senderText;
    CLogModel m_model;
    RecordList m_handedOver;
    CLogFetch m_fetch;
    CLogSortToggle m_sortToggle;
    bool m_bFirstShow = true;
    bool m_bHeldMode = false;
    int m_nLastHit = -1;
    bool m_bMoreEnabled = true;
    bool m_bGetAllEnabled = true;
    bool m_bRemoveEnabled = true;
};

// The open logs the session's handlers reach by key (exact comparison). A log that is
// destroyed drops out by itself.
class CLogRegistry
{
public:
    void Register(CLogController* log);
    void Unregister(CLogController* log);
    CLogController* Find(const QString& key) const;
    // MESSAGERECEIVED / MESSAGEREAD / an opened row: the first matching row of each log.
    void MarkInLogWindows(const QString& to, const QString& from, const QString& id, int nState);
    // Connection loss: every log stops paging and is forgotten; it stays open.
    void ForgetAll();
    // Sign-off: the logs to destroy (without Done's receipts); the registry is empty after.
    QList<CLogController*> TakeAll();
    int Count() const;

private:
    QList<QPointer<CLogController>> m_logs;
};
