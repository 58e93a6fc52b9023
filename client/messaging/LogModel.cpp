/*
 * Holds the log's rows as separate heap objects, each with its record, its ready-made date and
 * message texts, and a time in milliseconds for sorting. Views read those texts through the table
 * model interface, and the search and archive functions use the same ones. Insertion is a binary
 * search that works only while the rows stand newest first, so sorting records in m_bNewestFirst
 * whether that holds, and adding a record restores it when needed. Removal keeps the remaining
 * order, so it leaves the flag alone.
 */
#include "messaging/LogModel.h"

#include "messaging/ComposerRules.h"
#include "messaging/MessageDate.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

CLogModel::CLogModel(QObject* parent) : QAbstractTableModel(parent) {}

CLogModel::~CLogModel() = default;

int CLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant CLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = *m_rows[size_t(index.row())];
    // Only the Sender column answers the icon role; the other columns return an empty value.
    if (role == kStateIconRole && index.column() == int(LogColumn::Sender)) {
        return int(StateIconFor(*row.m_record));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (LogColumn(index.column())) {
    case LogColumn::Sender:
        return row.m_record->m_strSenderDisplay;
    case LogColumn::Date:
        return row.m_strDate;
    case LogColumn::Message:
        return row.m_strMessage;
    }
    return {};
}

QVariant CLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (LogColumn(section)) {
    case LogColumn::Sender:
        return QCoreApplication::translate("Messaging", "Sender");
    case LogColumn::Date:
        return QCoreApplication::translate("Messaging", "Date");
    case LogColumn::Message:
        return QCoreApplication::translate("Messaging", "Message");
    }
    return {};
}

void CLogModel::sort(int column, Qt::SortOrder order)
{
    auto textOf = [column](const Row& r) -> const QString& {
        return LogColumn(column) == LogColumn::Sender ? r.m_record->m_strSenderDisplay
                                                      : r.m_strMessage;
    };
    auto less = [&](size_t a, size_t b) {
        const Row& ra = *m_rows[a];
        const Row& rb = *m_rows[b];
        // Dates compare by their millisecond value, not by the displayed text, whose alphabetical
        // order need not follow time.
        if (LogColumn(column) == LogColumn::Date) {
            return ra.m_nTime < rb.m_nTime;
        }
        return QString::compare(textOf(ra), textOf(rb), Qt::CaseInsensitive) < 0;
    };
    // An unknown column leaves the order and m_bNewestFirst untouched, and views get no signal.
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // This has to come before the rows move, so that views can save their persistent indexes, such
    // as the selection.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // perm[i] is the old row that ends up at row i.
    std::vector<size_t> perm(m_rows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        perm[i] = i;
    }
    if (order == Qt::AscendingOrder) {
        std::stable_sort(perm.begin(), perm.end(), less);
    } else {
        // Descending swaps the arguments instead of reversing an ascending result, so rows with
        // equal keys keep their relative order in both directions.
        std::stable_sort(perm.begin(), perm.end(),
                         [&less](size_t a, size_t b) { return less(b, a); });
    }
    std::vector<int> newRowOf(m_rows.size());
    std::vector<std::unique_ptr<Row>> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        // newRowOf is the inverse of perm. For times 5, 3, 9 sorted descending, perm is 2, 0, 1
        // and newRowOf is 1, 2, 0: old row 0 now stands at row 1.
        newRowOf[perm[i]] = int(i);
        sorted.push_back(std::move(m_rows[perm[i]]));
    }
    m_rows = std::move(sorted);
    // These indexes still carry the old row numbers. Mapping them through newRowOf keeps a
    // selection on its message instead of its position.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(index(newRowOf[size_t(old.row())], old.column()));
    }
    changePersistentIndexList(before, after);
    // Only a descending date sort sets the flag; any other sort clears it and makes the next
    // AddRecord sort again.
    m_bNewestFirst = LogColumn(column) == LogColumn::Date && order == Qt::DescendingOrder;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CLogModel::SortNewestFirst()
{
    sort(int(LogColumn::Date), Qt::DescendingOrder);
}

int CLogModel::AddRecord(std::unique_ptr<CMessageRecord> record, const QString& senderText)
{
    if (!record) {
        return -1;
    }
    // The rows may stand in another order after a header click; they are put newest first
    // again before the new row goes in above the rows that are not newer.
    if (!m_bNewestFirst) {
        SortNewestFirst();
    }
    record->m_strSenderDisplay = senderText;
    auto row =
        std::make_unique<Row>(Row{std::move(record), {}, {}, std::numeric_limits<qint64>::min()});
    // From here the record is reached through the row, since the parameter is null after the move.
    row->m_strDate = FormatLogDate(row->m_record->m_time);
    row->m_strMessage = LogMessageText(row->m_record->MessageText());
    // A record without a valid time keeps the smallest value, so it goes below all dated rows.
    if (row->m_record->m_time.isValid()) {
        row->m_nTime = row->m_record->m_time.toMSecsSinceEpoch();
    }
    const qint64 time = row->m_nTime;
    // Finds the first row that is not newer. With times 9, 5, 3, a new 5 goes in at row 1, above
    // the older entry with the same time.
    const auto at = std::partition_point(m_rows.begin(), m_rows.end(),
                                         [time](const auto& r) { return r->m_nTime > time; });
    const int position = int(at - m_rows.begin());
    // The position must be announced before m_rows changes, and endInsertRows called after.
    beginInsertRows({}, position, position);
    m_rows.insert(at, std::move(row));
    endInsertRows();
    return position;
}

const CMessageRecord& CLogModel::Record(int row) const
{
    // A bad row, including a negative one turned into a huge size_t, throws std::out_of_range. The
    // reference stays valid through sorting and insertion, which move only the row pointers, and
    // ends when the row is removed.
    return *m_rows.at(size_t(row))->m_record;
}

QString CLogModel::SenderText(int row) const
{
    return m_rows.at(size_t(row))->m_record->m_strSenderDisplay;
}

QString CLogModel::DateText(int row) const
{
    return m_rows.at(size_t(row))->m_strDate;
}

QString CLogModel::MessageText(int row) const
{
    return m_rows.at(size_t(row))->m_strMessage;
}

int CLogModel::MarkState(const QString& to, const QString& from, const QString& id, int nState)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        CMessageRecord& r = *m_rows[i]->m_record;
        // The id alone is not enough, since two senders may use the same one. Addresses go through
        // SameAddress, while the id must match exactly.
        if (SameAddress(r.m_strTo, to) && SameAddress(r.m_strFrom, from) && r.MessageId() == id) {
            r.m_nState = nState;
            const QModelIndex cell = index(int(i), int(LogColumn::Sender));
            // Only the icon depends on the state, so just the Sender cell is announced as changed.
            emit dataChanged(cell, cell, {kStateIconRole});
            return int(i);
        }
    }
    return -1;
}

QList<LogEntryRef> CLogModel::RemoveRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // A repeated number would delete a second row that had moved up into the gap: 4, 1, 4 becomes
    // 1, 4, and then row 4 goes before row 1.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<LogEntryRef> removed;
    for (const int row : rows) {
        if (row >= 0 && row < rowCount()) {
            // The references are collected in a first pass, in ascending row order, because
            // erasing a row destroys its record.
            const CMessageRecord& r = Record(row);
            removed.append({r.m_strTo, r.m_strFrom, r.MessageId()});
        }
    }
    // From the bottom, so the rows still to go keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it >= 0 && *it < rowCount()) {
            beginRemoveRows({}, *it, *it);
            m_rows.erase(m_rows.begin() + *it);
            endRemoveRows();
        }
    }
    return removed;
}

int CLogModel::FindText(const QString& text, int from) const
{
    // A negative start counts as 0, and a start past the end finds nothing.
    for (int i = std::max(from, 0); i < rowCount(); ++i) {
        if (m_rows[size_t(i)]->m_strMessage.contains(text, Qt::CaseSensitive)) {
            return i;
        }
    }
    return -1;
}

QByteArray CLogModel::ArchiveText() const
{
    QString text;
    for (const auto& row : m_rows) {
        // Entries follow the current row order, so a header click changes the archive too.
        text += QStringLiteral("From: ") + row->m_record->m_strSenderDisplay +
                QStringLiteral("\r\nDate: ") + row->m_strDate + QStringLiteral("\r\n\r\n") +
                row->m_strMessage + QStringLiteral("\r\n\r\n----------\r\n");
    }
    return text.toUtf8();
}

QList<LogEntryRef> CLogModel::ReadReceiptsForDone(const QString& ownEmail) const
{
    QList<LogEntryRef> receipts;
    for (const auto& row : m_rows) {
        if (NeedsReadReceipt(*row->m_record, ownEmail)) {
            receipts.append(
                {row->m_record->m_strTo, row->m_record->m_strFrom, row->m_record->MessageId()});
        }
    }
    return receipts;
}

LogSearchResult SearchLog(const CLogModel& model, const QString& text, int nSelectedRow,
                          int nLastHitRow, const std::function<bool()>& askRestartAtTop)
{
    using Kind = LogSearchResult::Kind;
    // Outer spaces are dropped before searching. An empty needle must stop here, because contains
    // would match it in the first row looked at.
    const QString needle = text.trimmed();
    if (needle.isEmpty()) {
        return {Kind::EmptyText, -1};
    }
    const int start = LogSearchStart(nSelectedRow, nLastHitRow);
    int row = model.FindText(needle, start);
    // The question is asked only when rows above the start were skipped; from row 0 the whole log
    // has been searched already. The callback must be set whenever the start can be above 0.
    if (row < 0 && start > 0 && askRestartAtTop()) {
        // Nothing from the start down matched, so a hit from the top lies above the start.
        row = model.FindText(needle, 0);
    }
    return row < 0 ? LogSearchResult{Kind::NotFound, -1} : LogSearchResult{Kind::Found, row};
}
