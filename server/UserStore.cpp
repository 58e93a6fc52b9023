/*
 * Keeps accounts, preferences, contact groups, blocks, messages and invitations in SQL that serves
 * both SQLite and PostgreSQL. Most methods run one statement with numbered parameters. Messages
 * stored during a turn are first held in m_listPending; WriteBatch inserts them in bulk, and
 * queries that have to see them call it before reading. UndoBatch and EndBatch keep that list in
 * step with savepoints and the end of the turn. Addresses are turned into row ids through a cache,
 * which is dropped whenever work is rolled back.
 */
#include "UserStore.h"

#include <algorithm>
#include <limits>

// CreateUser copies these into the rows of a new account, so a changed value here reaches later
// accounts only.
const QList<CNamedLong>& DefaultLongPrefs()
{
    static const QList<CNamedLong> prefs = {
        {QStringLiteral("Idle Timeout"), 5},       {QStringLiteral("SendIfOffline"), 0},
        {QStringLiteral("Chat Timestamp"), 1},     {QStringLiteral("MainWnd Font Size"), 12},
        {QStringLiteral("AlwaysOnTop"), 0},        {QStringLiteral("Popup Messages"), 1},
        {QStringLiteral("Close On Reply"), 1},     {QStringLiteral("New Message Location"), 1},
        {QStringLiteral("Chat OnTop"), 0},         {QStringLiteral("Chat Flash"), 1},
        {QStringLiteral("Chat Foreground"), 0},    {QStringLiteral("Chat Ctrl-Enter"), 0},
        {QStringLiteral("Message Font Size"), 12}, {QStringLiteral("Message Width"), 400},
        {QStringLiteral("Show In Who Online"), 1}, {QStringLiteral("Show IP"), 0},
        {QStringLiteral("Always Accept Chat"), 0}, {QStringLiteral("Ask To Save Conf"), 1},
        {QStringLiteral("Ask Before Exit"), 1},
    };
    return prefs;
}

// Written for new accounts in the same way, under the other kind.
const QList<CNamedText>& DefaultStringPrefs()
{
    static const QList<CNamedText> prefs = {
        {QStringLiteral("Message Font"), QStringLiteral("Arial")},
        {QStringLiteral("MainWnd Font"), QStringLiteral("Arial")},
    };
    return prefs;
}

namespace {
// The two kinds share the prefs table. The values are also written out as kind = 0 and kind = 1 in
// the queries below, so they have to change together. As the kind is part of the conflict key, a
// number and a text may carry the same name.
constexpr int kLong = 0;
constexpr int kString = 1;

// ReadUser takes these 19 columns by position, 0 to 18. A column added or moved here has to be
// added or moved there too.
const char* const kUserColumns =
    "id, email, nickname, pwhash, age, city, state, country, company, first_name, last_name, "
    "gender, home_page, comment, away_message, personal_message, last_ip, last_on, last_off";

CUserRecord ReadUser(const CQuery& q)
{
    CUserRecord u;
    u.m_nId = q.toInt(0);
    u.m_strEmail = q.toText(1);
    u.m_strNickname = q.toText(2);
    u.m_strPasswordHash = q.toText(3);
    u.m_nAge = qint32(q.toInt(4));
    u.m_strCity = q.toText(5);
    u.m_strState = q.toText(6);
    u.m_strCountry = q.toText(7);
    u.m_strCompany = q.toText(8);
    u.m_strFirstName = q.toText(9);
    u.m_strLastName = q.toText(10);
    u.m_strGender = q.toText(11);
    u.m_strHomePage = q.toText(12);
    u.m_strComment = q.toText(13);
    u.m_strAwayMessage = q.toText(14);
    u.m_strPersonalMessage = q.toText(15);
    u.m_strLastIp = q.toText(16);
    u.m_nLastOn = q.toInt(17);
    u.m_nLastOff = q.toInt(18);
    return u;
}

// Columns: row, sender, recipient, sent_at, state, body
QList<CStoredMessage> ReadMessages(CQuery& q)
{
    // Reads until the query has no more rows, so a bound on the result has to be in the SQL.
    QList<CStoredMessage> list;
    while (q.next())
        list.append(
            {q.toInt(0), q.toText(1), q.toText(2), q.toInt(3), qint32(q.toInt(4)), q.toBlob(5)});
    return list;
}

// The find patterns use % as their only wildcard; _ and the escape character stand for
// themselves.
QString LikePattern(const QString& pattern)
{
    // "a_b%" becomes "a\_b%": the underscore then matches only itself and the percent sign stays a
    // wildcard. This works only with the ESCAPE '\' clause that Find uses.
    QString out;
    out.reserve(pattern.size());
    for (const QChar c : pattern) {
        if (c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
} // namespace

std::optional<CUserRecord> CUserStore::FindUser(const QString& email)
{
    // Static, so that the text keeps one address: CSqliteDatabase keys its prepared statements by
    // the address of the text, not by its content.
    static const QByteArray sql =
        QByteArray("SELECT ") + kUserColumns + " FROM users WHERE email = ?1";
    CQuery q(m_db, sql.constData());
    q.bindAll(email);
    if (!q.next())
        return std::nullopt;
    return ReadUser(q);
}

qint64 CUserStore::UserId(const QString& email)
{
    // Gives -1 for an address without an account; callers test for a negative id.
    return CachedUserId(email);
}

QString CUserStore::Nickname(const QString& email)
{
    CQuery q(m_db, "SELECT nickname FROM users WHERE email = ?1");
    q.bindAll(email);
    // An unknown address and an empty nickname both give an empty string; FindUser tells them
    // apart.
    return q.next() ? q.toText(0) : QString();
}

bool CUserStore::CreateUser(CUserRecord& user, qint64 now)
{
    // A taken address is refused before anything is written, and user is left unchanged.
    if (UserId(user.m_strEmail) >= 0)
        return false;
    // The comment, away and personal messages and the sign-on columns are not listed, so a new row
    // gets their schema defaults.
    CQuery q(m_db, "INSERT INTO users (email, nickname, pwhash, age, city, company, country, "
                   "first_name, gender, last_name, state, home_page, created) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) RETURNING id");
    q.bindAll(user.m_strEmail, user.m_strNickname, user.m_strPasswordHash, user.m_nAge,
              user.m_strCity, user.m_strCompany, user.m_strCountry, user.m_strFirstName,
              user.m_strGender, user.m_strLastName, user.m_strState, user.m_strHomePage, now);
    if (!q.next())
        throw CDatabaseError(QStringLiteral("no id for a new account"));
    // The new id goes back to the caller in the record, and the preference rows below are keyed by
    // it, so it has to be read first.
    user.m_nId = q.toInt(0);
    q.exec();
    for (const CNamedLong& p : DefaultLongPrefs())
        SetLongPref(user.m_nId, p.first, p.second);
    for (const CNamedText& p : DefaultStringPrefs())
        SetStringPref(user.m_nId, p.first, p.second);
    return true;
}

void CUserStore::UpdateProfile(const CUserRecord& u)
{
    // Overwrites every profile field at once, so the record has to be complete: a field left empty
    // is stored empty. Address, password hash and sign-on data are not touched.
    CQuery q(m_db, "UPDATE users SET nickname = ?2, age = ?3, city = ?4, state = ?5, "
                   "country = ?6, company = ?7, first_name = ?8, last_name = ?9, gender = ?10, "
                   "home_page = ?11, comment = ?12, away_message = ?13, personal_message = ?14 "
                   "WHERE id = ?1");
    q.bindAll(u.m_nId, u.m_strNickname, u.m_nAge, u.m_strCity, u.m_strState, u.m_strCountry,
              u.m_strCompany, u.m_strFirstName, u.m_strLastName, u.m_strGender, u.m_strHomePage,
              u.m_strComment, u.m_strAwayMessage, u.m_strPersonalMessage);
    q.exec();
}

void CUserStore::SetPasswordHash(qint64 userId, const QString& hash)
{
    CQuery q(m_db, "UPDATE users SET pwhash = ?2 WHERE id = ?1");
    q.bindAll(userId, hash).exec();
}

void CUserStore::SetSignedOn(qint64 userId, qint64 now, const QString& ip)
{
    if (m_db.storageFull())
        return; // a date can wait; signing on cannot
    CQuery q(m_db, "UPDATE users SET last_on = ?2, last_ip = ?3 WHERE id = ?1");
    q.bindAll(userId, now, ip).exec();
}

void CUserStore::SetSignedOff(qint64 userId, qint64 now)
{
    // As at sign-on, a full storage costs just the date: last_off keeps its earlier value.
    if (m_db.storageFull())
        return;
    CQuery q(m_db, "UPDATE users SET last_off = ?2 WHERE id = ?1");
    q.bindAll(userId, now).exec();
}

QList<CNamedLong> CUserStore::LongPrefs(qint64 userId)
{
    // The ORDER BY gives the list the same order on each call, whatever order the rows were
    // written in.
    CQuery q(m_db, "SELECT name, lval FROM prefs WHERE user_id = ?1 AND kind = 0 ORDER BY name");
    q.bindAll(userId);
    QList<CNamedLong> list;
    while (q.next())
        list.append({q.toText(0), qint32(q.toInt(1))});
    return list;
}

QList<CNamedText> CUserStore::StringPrefs(qint64 userId)
{
    CQuery q(m_db, "SELECT name, sval FROM prefs WHERE user_id = ?1 AND kind = 1 ORDER BY name");
    q.bindAll(userId);
    QList<CNamedText> list;
    while (q.next())
        list.append({q.toText(0), q.toText(1)});
    return list;
}

std::optional<qint32> CUserStore::LongPref(qint64 userId, const QString& name)
{
    CQuery q(m_db, "SELECT lval FROM prefs WHERE user_id = ?1 AND kind = 0 AND name = ?2");
    q.bindAll(userId, name);
    // No value means the preference was never stored, which a caller can tell from a stored 0.
    if (!q.next())
        return std::nullopt;
    return qint32(q.toInt(0));
}

void CUserStore::SetLongPref(qint64 userId, const QString& name, qint32 value)
{
    // Insert and update in one: the first call for a name creates the row and later calls replace
    // its value, so there is one row per user, kind and name.
    CQuery q(m_db, "INSERT INTO prefs (user_id, kind, name, lval) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (user_id, kind, name) DO UPDATE SET lval = excluded.lval");
    q.bindAll(userId, kLong, name, value).exec();
}

void CUserStore::SetStringPref(qint64 userId, const QString& name, const QString& value)
{
    CQuery q(m_db, "INSERT INTO prefs (user_id, kind, name, sval) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (user_id, kind, name) DO UPDATE SET sval = excluded.sval");
    q.bindAll(userId, kString, name, value).exec();
}

int CUserStore::PrefCount(qint64 userId)
{
    // Counts numbers and texts together.
    CQuery q(m_db, "SELECT count(*) FROM prefs WHERE user_id = ?1");
    q.bindAll(userId);
    return q.next() ? int(q.toInt(0)) : 0;
}

bool CUserStore::HasPref(qint64 userId, bool isLong, const QString& name)
{
    // Asks for one kind only: a text preference is not found when isLong is true, even under the
    // same name.
    CQuery q(m_db, "SELECT 1 FROM prefs WHERE user_id = ?1 AND kind = ?2 AND name = ?3");
    q.bindAll(userId, isLong ? kLong : kString, name);
    return q.next();
}

QList<QPair<QString, bool>> CUserStore::GroupNames(qint64 userId)
{
    // Both forms sort without regard to case. The id settles ties, so "Work" and "work" do not
    // change places between calls.
    CQuery q(m_db, CDialectSql{"SELECT name, expanded FROM groups WHERE user_id = ?1 "
                               "ORDER BY name COLLATE NOCASE, id",
                               "SELECT name, expanded FROM groups WHERE user_id = ?1 "
                               "ORDER BY lower(name), id"});
    q.bindAll(userId);
    QList<QPair<QString, bool>> list;
    while (q.next())
        list.append({q.toText(0), q.toInt(1) != 0});
    return list;
}

QList<CNamedText> CUserStore::GroupMembers(qint64 userId, const QString& group)
{
    // The group is looked up by name within the user's own groups; an unknown name gives an empty
    // list, as does an empty group.
    CQuery q(m_db, "SELECT m.email, m.nickname FROM members m JOIN groups g ON g.id = m.group_id "
                   "WHERE g.user_id = ?1 AND g.name = ?2 ORDER BY m.id");
    q.bindAll(userId, group);
    QList<CNamedText> list;
    while (q.next())
        list.append({q.toText(0), q.toText(1)});
    return list;
}

void CUserStore::AddGroup(qint64 userId, const QString& group, bool expanded)
{
    // An existing group is left alone, including its expanded flag. AddName relies on this when it
    // calls here with true for a group that may be collapsed.
    CQuery q(m_db, "INSERT INTO groups (user_id, name, expanded) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (user_id, name) DO NOTHING");
    q.bindAll(userId, group, expanded).exec();
}

void CUserStore::DeleteGroup(qint64 userId, const QString& group)
{
    CQuery q(m_db, "DELETE FROM groups WHERE user_id = ?1 AND name = ?2");
    q.bindAll(userId, group).exec();
}

void CUserStore::SetGroupExpanded(qint64 userId, const QString& group, bool expanded)
{
    CQuery q(m_db, "UPDATE groups SET expanded = ?3 WHERE user_id = ?1 AND name = ?2");
    q.bindAll(userId, group, expanded).exec();
}

void CUserStore::AddName(qint64 userId, const QString& email, const QString& nickname,
                         const QString& group)
{
    // A name added to a group that does not exist yet brings the group with it.
    AddGroup(userId, group, true);
    // Inserting from a SELECT finds the group's id by name in the same statement. An address
    // already in the group keeps its nickname; ChangeName is the way to alter it.
    CQuery q(m_db, "INSERT INTO members (group_id, email, nickname) "
                   "SELECT id, ?3, ?4 FROM groups WHERE user_id = ?1 AND name = ?2 "
                   "ON CONFLICT (group_id, email) DO NOTHING");
    q.bindAll(userId, group, email, nickname).exec();
}

void CUserStore::DeleteName(qint64 userId, const QString& email, const QString& group)
{
    // For an unknown group the subquery gives NULL, which equals no group_id, so nothing is
    // deleted.
    CQuery q(m_db, "DELETE FROM members WHERE email = ?3 AND group_id = "
                   "(SELECT id FROM groups WHERE user_id = ?1 AND name = ?2)");
    q.bindAll(userId, group, email).exec();
}

void CUserStore::ChangeName(qint64 userId, const QString& email, const QString& nickname,
                            const QString& group)
{
    // Changes the nickname in the named group only; the same address in another group keeps its
    // own.
    CQuery q(m_db, "UPDATE members SET nickname = ?4 WHERE email = ?3 AND group_id = "
                   "(SELECT id FROM groups WHERE user_id = ?1 AND name = ?2)");
    q.bindAll(userId, group, email, nickname).exec();
}

QStringList CUserStore::Watchers(const QString& email)
{
    // Returns the owners of the lists that contain the address. DISTINCT is needed because one
    // owner may have it in several groups and should appear once.
    CQuery q(m_db, "SELECT DISTINCT u.email FROM members m JOIN groups g ON g.id = m.group_id "
                   "JOIN users u ON u.id = g.user_id WHERE m.email = ?1");
    q.bindAll(email);
    QStringList list;
    while (q.next())
        list.append(q.toText(0));
    return list;
}

bool CUserStore::HasContact(qint64 userId, const QString& email)
{
    // One row is enough for the answer, however many groups hold the address.
    CQuery q(m_db, "SELECT 1 FROM members m JOIN groups g ON g.id = m.group_id "
                   "WHERE g.user_id = ?1 AND m.email = ?2 LIMIT 1");
    q.bindAll(userId, email);
    return q.next();
}

QStringList CUserStore::BlockList(qint64 userId)
{
    CQuery q(m_db, "SELECT email FROM blocks WHERE user_id = ?1 ORDER BY email");
    q.bindAll(userId);
    QStringList list;
    while (q.next())
        list.append(q.toText(0));
    return list;
}

void CUserStore::AddBlock(qint64 userId, const QString& email)
{
    // Blocking an address twice leaves one row and raises no error.
    CQuery q(m_db, "INSERT INTO blocks (user_id, email) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
    q.bindAll(userId, email).exec();
}

void CUserStore::DeleteBlock(qint64 userId, const QString& email)
{
    CQuery q(m_db, "DELETE FROM blocks WHERE user_id = ?1 AND email = ?2");
    q.bindAll(userId, email).exec();
}

bool CUserStore::IsBlocked(const QString& owner, const QString& email)
{
    // The answer goes one way: whether owner blocks email, not the reverse. An owner without an
    // account blocks nobody.
    CQuery q(m_db, "SELECT 1 FROM blocks b JOIN users u ON u.id = b.user_id "
                   "WHERE u.email = ?1 AND b.email = ?2");
    q.bindAll(owner, email);
    return q.next();
}

// --- Messages -------------------------------------------------------------------------------

namespace {
// Has to equal the number of columns and question marks in InsertSql and of binds per row in
// InsertMessages.
constexpr int kMessageColumns = 8;
constexpr int kLargestInsert = 64; // rows per INSERT statement; smaller batches use 32, 16, ...

// "INSERT ... VALUES (...), (...)" for 1, 2, 4, ... kLargestInsert rows; built once, so each
// text keeps its address and its prepared statement.
const char* InsertSql(int rows)
{
    // Seven texts, for 1, 2, 4, 8, 16, 32 and 64 rows; slot n holds the one for 2 to the power n.
    static const std::vector<QByteArray> texts = [] {
        std::vector<QByteArray> list;
        for (int n = 1; n <= kLargestInsert; n *= 2) {
            QByteArray sql = "INSERT INTO messages (id, sender_id, recipient_id, msgid, sent_at, "
                             "state, waiting, body) VALUES ";
            for (int r = 0; r < n; ++r)
                sql += r ? ",(?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?)";
            list.push_back(sql);
        }
        return list;
    }();
    // Finds the largest power of two not above rows: 5 gives slot 2, the text for four rows. rows
    // has to lie between 1 and 64, as 128 would point past the last text.
    int slot = 0;
    while ((1 << (slot + 1)) <= rows)
        ++slot;
    return texts[size_t(slot)].constData();
}

// A statement whose SQLite form names the index to use (INDEXED BY) and whose PostgreSQL form
// leaves the choice to the planner, which keeps statistics.
#define QV_DIALECTS(head, hint, tail) CDialectSql{head hint tail, head tail}

// The columns ReadMessages expects, with both addresses.
#define QV_MESSAGE_COLUMNS                                                                      \
    "m.id, (SELECT email FROM users WHERE id = m.sender_id), "                                 \
    "(SELECT email FROM users WHERE id = m.recipient_id), m.sent_at, m.state, m.body"
} // namespace

CUserStore::CUserStore(CDatabase& db) : m_db(db)
{
    // From here on the database holds a pointer to this store, which provides WriteBatch,
    // UndoBatch and EndBatch; the destructor takes the pointer back.
    m_db.SetWriteBatch(this);
}

CUserStore::~CUserStore()
{
    // An exception leaving a destructor would end the program, so a failed last write is swallowed
    // here.
    try {
        WriteBatch();
    } catch (const CDatabaseError&) {
        // The turn is lost with the process; its peers were told nothing yet.
    }
    // Detached only after the last write; the database must not keep a pointer to a store that is
    // gone.
    m_db.SetWriteBatch(nullptr);
}

qint64 CUserStore::CachedUserId(const QString& email)
{
    if (const auto it = m_mapUserIds.constFind(email); it != m_mapUserIds.cend())
        return it.value();
    CQuery q(m_db, "SELECT id FROM users WHERE email = ?1");
    q.bindAll(email);
    // A miss is not cached, so an address registered later is found at once.
    if (!q.next())
        return -1;
    // Bounded: a directory of millions of users is not mirrored, only its busy part.
    constexpr qsizetype kMaxCachedIds = 200000;
    // The whole cache is dropped at the limit instead of single entries; the addresses in use come
    // back with their next lookup.
    if (m_mapUserIds.size() >= kMaxCachedIds)
        m_mapUserIds.clear();
    const qint64 id = q.toInt(0);
    m_mapUserIds.insert(email, id);
    return id;
}

qint64 CUserStore::NextMessageId()
{
    // Ids are handed out from memory until the block is used up. Those given to rows that are
    // later undone are not taken back, so the ids may have gaps.
    if (m_nNextMessageId >= m_nIdBlockEnd) {
        // One server owns a file: it counts on from the largest id. Servers sharing a database
        // take blocks of kMessageIdBlock ids from its sequence, one round trip per block.
        CQuery q(m_db, CDialectSql{"SELECT coalesce(max(id), 0) + 1 FROM messages",
                                   "SELECT nextval('message_ids')"});
        // In an empty table the largest id is NULL, which coalesce turns into 0, so counting
        // starts at 1.
        m_nNextMessageId = q.next() ? q.toInt(0) : 1;
        // On PostgreSQL a block of 100 that starts at 501 gives 501 to 600 before the sequence is
        // asked again, so the sequence has to advance by the block size. On SQLite the end is the
        // largest 64-bit number, so the table is asked only once.
        m_nIdBlockEnd = m_db.dialect() == SqlDialect::Postgres
                            ? m_nNextMessageId + kMessageIdBlock
                            : std::numeric_limits<qint64>::max();
    }
    return m_nNextMessageId++;
}

void CUserStore::InsertMessages(const PendingMessage* rows, size_t count)
{
    while (count > 0) {
        const int n = int(std::min<size_t>(count, kLargestInsert));
        int chunk = 1;
        // Takes the largest power of two that fits, so that only the prepared sizes occur: 150
        // rows go out as 64, 64, 16, 4 and 2, in their order in the list.
        while (chunk * 2 <= n)
            chunk *= 2;
        CQuery q(m_db, InsertSql(chunk));
        for (int r = 0; r < chunk; ++r) {
            const PendingMessage& m = rows[r];
            // Parameters count from 1, so the row at r = 2 uses numbers 17 to 24.
            const int at = r * kMessageColumns;
            // The binds follow the column list of InsertSql. A delivered message starts with state
            // 1 and waiting 0, any other with state 0 and waiting 1.
            q.bind(at + 1, m.m_nId)
                .bind(at + 2, m.m_nSender)
                .bind(at + 3, m.m_nRecipient)
                .bind(at + 4, m.m_strMsgId)
                .bind(at + 5, m.m_nSentAt)
                .bind(at + 6, m.m_bDelivered ? 1 : 0)
                .bind(at + 7, m.m_bDelivered ? 0 : 1)
                .bind(at + 8, m.m_baBody);
        }
        q.exec();
        rows += chunk;
        count -= size_t(chunk);
    }
}

qint64 CUserStore::StoreMessage(const QString& sender, const QString& recipient,
                                const QString& msgid, qint64 sentAt, const QByteArray& body,
                                bool delivered)
{
    const qint64 senderId = CachedUserId(sender);
    const qint64 recipientId = CachedUserId(recipient);
    // Both ends need an account, because the row stores their ids and not their addresses.
    if (senderId < 0 || recipientId < 0)
        throw CDatabaseError(QStringLiteral("message between unregistered addresses"));
    // The id is fixed before the row reaches SQL, so the caller gets it even while the row is only
    // held in memory.
    PendingMessage row{NextMessageId(), senderId, recipientId, msgid, sentAt, delivered, body};
    // Outside a turn no end of turn would come to write the held rows, so the message is inserted
    // at once.
    if (!m_db.inTurn()) {
        InsertMessages(&row, 1);
        return row.m_nId;
    }
    m_listPending.push_back(std::move(row));
    // row has been moved from by now, so the id is read from the list.
    return m_listPending.back().m_nId;
}

void CUserStore::WriteBatch()
{
    // The first m_nWritten rows of the list are already in SQL. With nothing new this returns at
    // once, which makes it cheap to call before a query.
    if (m_nWritten >= m_listPending.size())
        return;
    InsertMessages(m_listPending.data() + m_nWritten, m_listPending.size() - m_nWritten);
    // Moved on only after the inserts have gone through; if one throws, the rows still count as
    // unwritten. They stay in the list, since an undone savepoint may require writing them again.
    m_nWritten = m_listPending.size();
}

void CUserStore::UndoBatch(const Mark& mark)
{
    // The savepoint's rows are gone; rows of earlier handlers written inside it went back
    // out of SQL with it and are written again later.
    m_listPending.resize(std::min(m_listPending.size(), mark.m_nRows));
    // Say the mark was taken at 5 rows with 2 written, and 8 are written now: the list shrinks to
    // 5, and rows 3 to 5 are inserted again by the next WriteBatch.
    m_nWritten = std::min(mark.m_nWritten, m_listPending.size());
    // An id cached since the savepoint may belong to an account whose row has just been rolled
    // back.
    m_mapUserIds.clear();
}

void CUserStore::EndBatch(bool committed)
{
    // The list is emptied either way: committed rows are in the table, and those of a failed turn
    // are given up with it.
    m_listPending.clear();
    m_nWritten = 0;
    // After a commit the cached ids stay valid; after a rollback some may name accounts that do
    // not exist.
    if (!committed)
        m_mapUserIds.clear();
}

// INDEXED BY on the small indexes: without statistics the planner would rather walk the
// user's entire log (already in row order) than sort the few rows that still wait.
QList<CStoredMessage> CUserStore::Waiting(const QString& recipient)
{
    // Without this a message stored earlier in the same turn would be missing from the result.
    WriteBatch();
    CQuery q(m_db, QV_DIALECTS("SELECT " QV_MESSAGE_COLUMNS " FROM messages m ",
                               "INDEXED BY messages_waiting ",
                               "WHERE m.recipient_id = ?1 AND m.waiting = 1 ORDER BY m.id"));
    // An unknown address binds -1, which is the id of no account, so the list comes back empty.
    q.bindAll(CachedUserId(recipient));
    return ReadMessages(q);
}

QList<CStoredMessage> CUserStore::WaitingPage(const QString& recipient, qint64 afterRow, int limit)
{
    WriteBatch();
    // The page starts after a row id and not at an offset, so messages acknowledged between two
    // pages do not make the next one skip any. The caller passes the last id it got, or 0 to
    // begin.
    CQuery q(m_db, QV_DIALECTS("SELECT " QV_MESSAGE_COLUMNS " FROM messages m ",
                               "INDEXED BY messages_waiting ",
                               "WHERE m.recipient_id = ?1 AND m.waiting = 1 AND m.id > ?2 "
                               "ORDER BY m.id LIMIT ?3"));
    q.bindAll(CachedUserId(recipient), afterRow, limit);
    return ReadMessages(q);
}

QPair<qint64, qint64> CUserStore::MailboxUsage(const QString& recipient)
{
    const qint64 recipientId = CachedUserId(recipient);
    // first is the number of waiting messages, second the bytes of their bodies.
    QPair<qint64, qint64> usage(0, 0);
    {
        // The sum over no rows is NULL, so coalesce turns an empty mailbox into 0 bytes.
        CQuery q(m_db, QV_DIALECTS("SELECT count(*), coalesce(sum(length(body)), 0) FROM messages ",
                                   "INDEXED BY messages_waiting ",
                                   "WHERE recipient_id = ?1 AND waiting = 1"));
        q.bindAll(recipientId);
        if (q.next())
            usage = {q.toInt(0), q.toInt(1)};
    }
    // The turn's rows not yet written count too, without writing them.
    for (size_t i = m_nWritten; i < m_listPending.size(); ++i) {
        // The loop starts at m_nWritten because earlier rows are in the table and were counted by
        // the query; starting at 0 would count them twice.
        const PendingMessage& m = m_listPending[i];
        if (m.m_nRecipient == recipientId && !m.m_bDelivered) {
            ++usage.first;
            usage.second += m.m_baBody.size();
        }
    }
    return usage;
}

QList<CStoredMessage> CUserStore::PendingReceipts(const QString& sender)
{
    WriteBatch();
    // These are messages whose receipt came while the sender was offline; Acknowledge marks them.
    CQuery q(m_db, QV_DIALECTS("SELECT " QV_MESSAGE_COLUMNS " FROM messages m ",
                               "INDEXED BY messages_open ",
                               "WHERE m.sender_id = ?1 AND m.receipt_pending = 1 ORDER BY m.id"));
    q.bindAll(CachedUserId(sender));
    return ReadMessages(q);
}

void CUserStore::ClearPendingReceipts(const QString& sender)
{
    // Clears the mark on every message of the sender, so the receipts have to be read before. As
    // long as the mark is set, RemoveLogEntry and PruneLog keep the row.
    CQuery q(m_db, QV_DIALECTS("UPDATE messages ", "INDEXED BY messages_open ",
                               "SET receipt_pending = 0 WHERE sender_id = ?1 AND receipt_pending = 1"));
    q.bindAll(CachedUserId(sender)).exec();
}

QList<CStoredMessage> CUserStore::Undelivered(const QString& sender)
{
    WriteBatch();
    // Messages the sender is still owed news of: the recipient has not acknowledged them and their
    // state has never risen above 0.
    CQuery q(m_db, QV_DIALECTS("SELECT " QV_MESSAGE_COLUMNS " FROM messages m ",
                               "INDEXED BY messages_open ",
                               "WHERE m.sender_id = ?1 AND m.waiting = 1 AND m.state = 0 "
                               "ORDER BY m.id"));
    q.bindAll(CachedUserId(sender));
    return ReadMessages(q);
}

bool CUserStore::Acknowledge(const QString& sender, const QString& recipient, const QString& msgid,
                             qint32 state, bool senderOnline)
{
    // No write of the held rows first: a receipt can only name a message its recipient has
    // seen, and nobody sees a message before the turn that stored it is on disk.
    const qint64 senderId = CachedUserId(sender);
    const qint64 recipientId = CachedUserId(recipient);
    if (senderId < 0 || recipientId < 0)
        return false;
    {
        // Assignments in an UPDATE see the old row, so state = 0 in the CASE means that no receipt
        // has come before. A first receipt with state 2 while the sender is offline gives state 2,
        // waiting 0 and receipt_pending 1; with the sender online the mark stays as it was. Taking
        // the larger state keeps a late, lower receipt from setting it back.
        CQuery q(m_db,
                 CDialectSql{"UPDATE messages INDEXED BY messages_waiting "
                             "SET state = max(state, ?4), waiting = 0, "
                             "receipt_pending = CASE WHEN ?5 = 0 AND state = 0 THEN 1 "
                             "ELSE receipt_pending END WHERE recipient_id = ?2 AND sender_id = ?1 "
                             "AND msgid = ?3 AND waiting = 1",
                             "UPDATE messages SET state = greatest(state, ?4), waiting = 0, "
                             "receipt_pending = CASE WHEN ?5 = 0 AND state = 0 THEN 1 "
                             "ELSE receipt_pending END WHERE recipient_id = ?2 AND sender_id = ?1 "
                             "AND msgid = ?3 AND waiting = 1"});
        q.bindAll(senderId, recipientId, msgid, state, senderOnline).exec();
    }
    // changes() reports on the latest statement, so it has to be read before another one runs.
    if (m_db.changes() > 0)
        return true;
    // Acknowledged before: only a higher state (read after delivered) changes it. The newest
    // such message of the pair is the one meant; the search walks the recipient's own
    // messages from the newest.
    CQuery q(m_db, "UPDATE messages SET state = ?4 WHERE id = (SELECT id FROM messages "
                   "WHERE recipient_id = ?2 AND sender_id = ?1 AND msgid = ?3 "
                   "ORDER BY id DESC LIMIT 1) AND state < ?4");
    // The test on state stands outside the subquery: if the newest match already has this state or
    // a higher one, no row changes and the result is false, so a repeated receipt is not reported
    // as news.
    q.bindAll(senderId, recipientId, msgid, state).exec();
    return m_db.changes() > 0;
}

QList<CStoredMessage> CUserStore::LogPage(const QString& email, const QString& key,
                                          qint64 beforeRow, int limit)
{
    WriteBatch();
    // Zero or less means the first page, starting from the newest message.
    const qint64 below = beforeRow > 0 ? beforeRow : std::numeric_limits<qint64>::max();
    const qint64 userId = CachedUserId(email);
    if (userId < 0)
        return {};
    // Each half walks one index from the newest row down and stops at the page's end; the
    // union keeps a message to oneself once.
    if (key.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        // Each half needs the full limit, since the newest messages may all be on one side. With a
        // limit of 20 the union holds at most 40 ids, and the outer LIMIT keeps the newest 20. A
        // side shows only messages its own log flag still keeps.
        CQuery q(m_db, "SELECT " QV_MESSAGE_COLUMNS " FROM messages m WHERE m.id IN ("
                       "SELECT id FROM (SELECT id FROM messages WHERE sender_id = ?1 "
                       "AND sender_log = 1 AND id < ?2 ORDER BY id DESC LIMIT ?3) sent "
                       "UNION SELECT id FROM (SELECT id FROM messages WHERE recipient_id = ?1 "
                       "AND recipient_log = 1 AND id < ?2 ORDER BY id DESC LIMIT ?3) received) "
                       "ORDER BY m.id DESC LIMIT ?3");
        q.bindAll(userId, below, limit);
        return ReadMessages(q);
    }
    // A key other than "all" is a contact's address, lower-cased to match the stored form.
    const qint64 contactId = CachedUserId(key.toLower());
    if (contactId < 0)
        return {};
    // The same walk narrowed to one contact: ?1 is the user and ?2 the contact, with their roles
    // swapped in the second half.
    CQuery q(m_db, "SELECT " QV_MESSAGE_COLUMNS " FROM messages m WHERE m.id IN ("
                   "SELECT id FROM (SELECT id FROM messages WHERE sender_id = ?1 "
                   "AND recipient_id = ?2 AND sender_log = 1 AND id < ?3 ORDER BY id DESC "
                   "LIMIT ?4) sent "
                   "UNION SELECT id FROM (SELECT id FROM messages WHERE recipient_id = ?1 "
                   "AND sender_id = ?2 AND recipient_log = 1 AND id < ?3 ORDER BY id DESC "
                   "LIMIT ?4) received) "
                   "ORDER BY m.id DESC LIMIT ?4");
    q.bindAll(userId, contactId, below, limit);
    return ReadMessages(q);
}

void CUserStore::RemoveLogEntry(const QString& owner, const QString& to, const QString& from,
                                const QString& msgid)
{
    // The updates below work on table rows only, so a message of this turn has to be written
    // before it can be removed.
    WriteBatch();
    const qint64 ownerId = CachedUserId(owner);
    // In a message to oneself both ids are the owner's, and both flags below are cleared.
    const qint64 otherId = CachedUserId(from == owner ? to : from);
    if (ownerId < 0 || otherId < 0)
        return;
    // Each side has its own flag, so removing an entry from one user's log leaves it in the
    // other's.
    if (from == owner) {
        CQuery q(m_db, "UPDATE messages SET sender_log = 0 "
                       "WHERE sender_id = ?1 AND recipient_id = ?2 AND msgid = ?3");
        q.bindAll(ownerId, otherId, msgid).exec();
    }
    if (to == owner) {
        CQuery q(m_db, "UPDATE messages SET recipient_log = 0 "
                       "WHERE recipient_id = ?1 AND sender_id = ?2 AND msgid = ?3");
        q.bindAll(ownerId, otherId, msgid).exec();
    }
    // A message leaves the store once neither side keeps it and nobody still waits for it.
    CQuery q(m_db, "DELETE FROM messages WHERE ((sender_id = ?1 AND recipient_id = ?2) OR "
                   "(sender_id = ?2 AND recipient_id = ?1)) AND msgid = ?3 AND sender_log = 0 "
                   "AND recipient_log = 0 AND waiting = 0 AND receipt_pending = 0");
    q.bindAll(ownerId, otherId, msgid).exec();
}

bool CUserStore::PruneLog(qint64 cutoff, int limit)
{
    WriteBatch();
    // Rows come in time order, so the oldest are the lowest: a pass walks up from where the
    // last one stopped and ends at the first row young enough to keep.
    QList<qint64> doomed;
    // Starts at the cursor, so that last stays in place if the query gives no rows.
    qint64 last = m_nPruneCursor;
    bool more = false;
    {
        CQuery q(m_db, "SELECT id, sent_at, CASE WHEN waiting = 1 OR receipt_pending = 1 "
                       "THEN 1 ELSE 0 END FROM messages WHERE id > ?1 ORDER BY id LIMIT ?2");
        q.bindAll(m_nPruneCursor, limit);
        int seen = 0;
        while (q.next()) {
            // The first row that is young enough ends the pass, which relies on sent_at rising
            // with the id.
            if (q.toInt(1) >= cutoff)
                break;
            ++seen;
            // The cursor moves past kept rows too; otherwise a full page of waiting messages would
            // be read over and over.
            last = q.toInt(0);
            if (q.toInt(2) == 0)
                doomed.append(last);
        }
        // With a limit of 100, a hundred old rows give true and the next pass goes on above them;
        // 40 old rows followed by a young one give false, and the cursor returns to 0.
        more = seen == limit;
    }
    for (const qint64 id : std::as_const(doomed)) {
        // Deleted one by one after the reading query has gone out of scope, so the walk does not
        // run over rows that are being removed.
        CQuery q(m_db, "DELETE FROM messages WHERE id = ?1");
        q.bindAll(id).exec();
    }
    // Rows still waiting are passed over; once a pass reaches the young rows the next one
    // starts again from the bottom, so a kept row goes once it has been acknowledged.
    m_nPruneCursor = more ? last : 0;
    return more;
}

namespace {
// Runs of % match what one does and cost far more: "%%%a" is "%a".
QString FindPattern(const QString& pattern)
{
    QString out = LikePattern(pattern);
    // One replacement only halves a run, so it is repeated: "%%%%" becomes "%%" and then "%".
    while (out.contains(QLatin1String("%%")))
        out.replace(QLatin1String("%%"), QLatin1String("%"));
    return out;
}
} // namespace

std::optional<QList<CFoundUser>> CUserStore::Find(const QString& email, const QString& nickname,
                                                  const QString& first, const QString& last,
                                                  int limit, int budgetMs)
{
    // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's ILIKE does the same on
    // columns that compare bytewise.
#define QV_FIND_SQL(like, nocase)                                                               \
    "SELECT email, nickname, first_name, last_name FROM users WHERE "                          \
    "(?1 = '' OR email " like " ?1 ESCAPE '\\') AND "                                          \
    "(?2 = '' OR nickname " like " ?2 ESCAPE '\\') AND "                                       \
    "(?3 = '' OR first_name " like " ?3 ESCAPE '\\') AND "                                     \
    "(?4 = '' OR last_name " like " ?4 ESCAPE '\\') ORDER BY " nocase ", email LIMIT ?5"
    // An empty pattern switches its condition off, so four empty patterns list the first users by
    // nickname up to the limit. The email as second sort key gives equal nicknames a fixed order.
    static constexpr CDialectSql kFind{QV_FIND_SQL("LIKE", "nickname COLLATE NOCASE"),
                                       QV_FIND_SQL("ILIKE", "lower(nickname)")};
#undef QV_FIND_SQL
    QList<CFoundUser> list;
    const bool done = m_db.withBudget(budgetMs, [&] {
        CQuery q(m_db, kFind);
        // No wildcard is added here: a pattern without % has to match the whole field, apart from
        // case.
        q.bindAll(FindPattern(email), FindPattern(nickname), FindPattern(first),
                  FindPattern(last), limit);
        while (q.next())
            list.append({q.toText(0), q.toText(1), q.toText(2), q.toText(3)});
    });
    // Running out of budget gives no value, and rows already collected are thrown away; an empty
    // list means the search finished and found nobody.
    if (!done)
        return std::nullopt;
    return list;
}

void CUserStore::AddInvitation(qint64 userId, const QString& email, qint64 now)
{
    // Adds a row without looking for an earlier invitation to the same address.
    CQuery q(m_db, "INSERT INTO invitations (user_id, email, invited_at) VALUES (?1, ?2, ?3)");
    q.bindAll(userId, email, now).exec();
}
