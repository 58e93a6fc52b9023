#pragma once

// The rows of one log window: each owns a copy of its message record. Columns Sender, Date
// and Message; the state icon's choice is offered under kStateIconRole for the view to draw.
// After every addition the rows stand newest first.

#include "messaging/LogRules.h"
#include "messaging/MessageRecord.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

class CLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kStateIconRole = Qt::UserRole + 1; // int of LogStateIcon

    explicit CLogModel(QObject* parent = nullptr);
    ~CLogModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sender and Message by text ignoring case, Date by time; stable, so equal rows keep
    // their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Adds the record with its Sender text and keeps the rows newest first; a new row stands
    // above older rows of the same second. Returns the row it went to (-1 for no record).
    int AddRecord(std::unique_ptr<CMessageRecord> record, const QString& senderText);
    void SortNewestFirst();

    const CMessageRecord& Record(int row) const;
    QString SenderText(int row) const;
    QString DateText(int row) const;
    QString MessageText(int row) const;

    // The first row with this to-address, from-address and id takes the state; -1 when none.
    int MarkState(const QString& to, const QString& from, const QString& id, int nState);

    // Deletes the rows and names them for REMOVELOGENTRY, top row first.
    QList<LogEntryRef> RemoveRows(QList<int> rows);

    // The first row from `from` down whose Message text contains the text (case matters);
    // -1 when the bottom is reached.
    int FindText(const QString& text, int from) const;

    // The Save... file: per row "From: ", "Date: " and the message, each block closed by a
    // line of ten hyphens; lines end with CR LF. UTF-8.
    QByteArray ArchiveText() const;

    // The senders and ids Done sends MESSAGEREAD to, top row first.
    QList<LogEntryRef> ReadReceiptsForDone(const QString& ownEmail) const;

private:
    struct Row
    {
        std::unique_ptr<CMessageRecord> m_record;
        QString m_strDate;
        QString m_strMessage;
        qint64 m_nTime = 0; // the record's time in ms since the epoch; invalid times first
    };

    std::vector<std::unique_ptr<Row>> m_rows; // by pointer: inserts move pointers only
    bool m_bNewestFirst = true;               // false after a sort by another column or order
};

// Search (the Search button, or Enter in the search text): the text is trimmed; the search
// starts where LogSearchStart says and runs down the Message column. When the bottom is
// reached after a start below the first row, askRestartAtTop ("Restart at the top?") decides
// whether the rows above the start are searched too.
struct LogSearchResult
{
    enum class Kind
    {
        EmptyText, // "You must enter a search string."
        Found,
        NotFound,
    };
    Kind m_kind = Kind::NotFound;
    int m_nRow = -1;
};
LogSearchResult SearchLog(const CLogModel& model, const QString& text, int nSelectedRow,
                          int nLastHitRow, const std::function<bool()>& askRestartAtTop);
