/*
 * Runs a log window's paging, listing, search and receipts against a host that posts packets and
 * shows the wait dialog. A fetch posts a request and blocks in that dialog; the page handlers run
 * meanwhile, list the records, and either ask for another page or close the dialog, which lets the
 * fetch return. Because the controller can be destroyed during the wait, its members may be used
 * afterwards only once a QPointer has been checked. The registry finds open logs by key without
 * owning them.
 */
#include "messaging/LogController.h"

#include "messaging/ComposerRules.h"

#include <algorithm>

// The host is kept by reference and must outlive the controller. Nothing can be connected to
// ButtonsChanged yet, so a window reads the initial button states through the getters.
CLogController::CLogController(const QString& key, const QString& nickname, const QString& ownEmail,
                               ILogHost& host, SenderText senderText, QObject* parent)
    : QObject(parent), m_strKey(key), m_strNickname(nickname), m_strOwnEmail(ownEmail),
      m_host(host), m_senderText(std::move(senderText))
{
    switch (KindOfLogKey(key)) {
    case LogKeyKind::HeldMessages:
        m_bHeldMode = true;
        SetButtons(false, false, false);
        break;
    case LogKeyKind::All:
        SetButtons(true, false, true);
        break;
    // A contact's log keeps the member defaults, with all three buttons enabled.
    case LogKeyKind::Contact:
        break;
    }
}

CLogController::~CLogController() = default;

QString CLogController::Caption() const
{
    return LogWindowCaption(m_strKey, m_strNickname);
}

void CLogController::SetButtons(bool bMore, bool bGetAll, bool bRemove)
{
    m_bMoreEnabled = bMore;
    m_bGetAllEnabled = bGetAll;
    m_bRemoveEnabled = bRemove;
    emit ButtonsChanged();
}

QStringList CLogController::HandOver(RecordList records)
{
    QStringList senders;
    for (auto& record : records) {
        if (!record) {
            continue;
        }
        // Sender and id are read here, before the record is moved away below.
        if (!SameAddress(record->m_strFrom, m_strOwnEmail)) {
            m_host.PostPacket(*MakeMessageReceived(record->m_strFrom, record->MessageId()));
        }
        if (!senders.contains(record->m_strFrom, Qt::CaseInsensitive)) {
            senders.append(record->m_strFrom);
        }
        if (m_bFirstShow) {
            m_handedOver.push_back(std::move(record));
        } else {
            ListRecord(std::move(record));
        }
    }
    return senders;
}

void CLogController::Shown()
{
    if (!m_bFirstShow) {
        return;
    }
    // Cleared before loading, so that a second showing during the nested loop does not fetch again
    // and HandOver lists new records at once.
    m_bFirstShow = false;
    if (m_bHeldMode) {
        RecordList handed = std::move(m_handedOver);
        m_handedOver.clear();
        for (auto& record : handed) {
            ListRecord(std::move(record));
        }
    } else {
        // The wait dialog runs a nested loop: a sign-off meanwhile may destroy this log.
        const QPointer<CLogController> self(this);
        Fetch(false);
        if (!self) {
            return;
        }
    }
    m_model.SortNewestFirst();
}

void CLogController::Fetch(bool bNextPage)
{
    // The fetch is started before the request is posted, so the records that answer it are counted
    // against this page.
    m_fetch.StartPage();
    m_host.PostPacket(*MakeLogRequest(m_strKey, bNextPage));
    const QPointer<CLogController> self(this);
    // The order of the test matters: self is looked at only after the dialog returns, and a
    // cancelled wait leaves m_fetch alone if the log is gone.
    if (!m_host.RunWaitDialog() && self) {
        m_fetch.Cancel();
    }
}

void CLogController::More()
{
    Fetch(true);
}

void CLogController::GetAll()
{
    m_fetch.StartAll();
    // More and Get All go off before the wait begins, while Remove keeps its state.
    SetButtons(false, false, m_bRemoveEnabled);
    m_host.PostPacket(*MakeLogRequest(m_strKey, true));
    const QPointer<CLogController> self(this);
    if (!m_host.RunWaitDialog() && self) {
        m_fetch.Cancel();
    }
}

void CLogController::ListRecord(std::unique_ptr<CMessageRecord> record)
{
    // The sender text is worked out while the record is still here. Without a callback the plain
    // sender address is shown.
    const QString sender = m_senderText ? m_senderText(*record) : record->m_strFrom;
    m_model.AddRecord(std::move(record), sender);
    // Pages, held records and single additions all come through here, so each lowers the same
    // count.
    m_fetch.RecordAdded();
}

void CLogController::OnLogPage(RecordList records)
{
    for (auto& record : records) {
        if (record) {
            ListRecord(std::move(record));
        }
    }
    // While more is wanted, the next request goes out with the dialog still open, so the waiting
    // Fetch or GetAll stays blocked over several pages.
    if (m_fetch.WantsNextPage()) {
        m_host.PostPacket(*MakeLogRequest(m_strKey, true));
    } else {
        m_host.CloseWaitDialog();
    }
}

void CLogController::OnLogDone()
{
    SetButtons(false, false, m_bRemoveEnabled);
    m_host.CloseWaitDialog();
}

void CLogController::AddRecord(std::unique_ptr<CMessageRecord> record)
{
    if (record) {
        ListRecord(std::move(record));
    }
}

void CLogController::HeaderClicked(LogColumn column)
{
    m_model.sort(int(column), m_sortToggle.Click(column));
}

LogSearchResult CLogController::Search(const QString& text, int nSelectedRow,
                                       const std::function<bool()>& askRestartAtTop)
{
    const LogSearchResult result =
        SearchLog(m_model, text, nSelectedRow, m_nLastHit, askRestartAtTop);
    // A failed search leaves the last hit as it was, so the next search can still start from it.
    if (result.m_kind == LogSearchResult::Kind::Found) {
        m_nLastHit = result.m_nRow;
    }
    return result;
}

void CLogController::Remove(const QList<int>& rows)
{
    if (rows.isEmpty() || !m_bRemoveEnabled) {
        return;
    }
    // The last hit's row number means nothing once rows go.
    m_nLastHit = -1;
    // RemoveRows returns the entries' addresses and ids, which could not be read from the model
    // once the rows are gone.
    for (const auto& packet : MakeRemoveLogEntries(m_model.RemoveRows(rows))) {
        m_host.PostPacket(*packet);
    }
}

void CLogController::Done()
{
    for (const LogEntryRef& ref : m_model.ReadReceiptsForDone(m_strOwnEmail)) {
        m_host.PostPacket(*MakeMessageRead(ref.m_strFrom, ref.m_strId));
    }
}

bool CLogController::RowOpened(int row)
{
    if (row < 0 || row >= m_model.rowCount()) {
        return false;
    }
    const CMessageRecord& record = m_model.Record(row);
    // The user's own messages need no receipt and no marking, so they give false like a row out of
    // range.
    if (SameAddress(record.m_strFrom, m_strOwnEmail)) {
        return false;
    }
    m_host.PostPacket(*MakeMessageReceived(record.m_strFrom, record.MessageId()));
    return true;
}

void CLogController::ConnectionLost()
{
    m_fetch.Cancel();
    SetButtons(false, false, false);
}

void CLogRegistry::Register(CLogController* log)
{
    if (log && !m_logs.contains(log)) {
        m_logs.append(log);
    }
}

void CLogRegistry::Unregister(CLogController* log)
{
    m_logs.removeAll(log);
}

CLogController* CLogRegistry::Find(const QString& key) const
{
    for (const auto& log : m_logs) {
        // A destroyed log leaves a null QPointer in the list, so each loop over the list tests for
        // it first.
        if (log && log->Key() == key) {
            return log;
        }
    }
    return nullptr;
}

void CLogRegistry::MarkInLogWindows(const QString& to, const QString& from, const QString& id,
                                    int nState)
{
    for (const auto& log : m_logs) {
        if (log) {
            log->Model().MarkState(to, from, id, nState);
        }
    }
}

void CLogRegistry::ForgetAll()
{
    for (const auto& log : std::as_const(m_logs)) {
        if (log) {
            log->ConnectionLost();
        }
    }
    m_logs.clear();
}

// The registry gives up its pointers without deleting the logs or calling ConnectionLost; both are
// left to the caller.
QList<CLogController*> CLogRegistry::TakeAll()
{
    QList<CLogController*> logs;
    for (const auto& log : std::as_const(m_logs)) {
        if (log) {
            logs.append(log);
        }
    }
    m_logs.clear();
    return logs;
}

int CLogRegistry::Count() const
{
    // Null entries are not counted: with two logs registered and one destroyed since, the list
    // still has two entries but the count is 1.
    return int(
        std::count_if(m_logs.begin(), m_logs.end(), [](const auto& log) { return !log.isNull(); }));
}
