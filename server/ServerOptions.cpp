/*
 * Builds the server's settings from the command line, the INI file and the defaults already held
 * in the fields of CServerOptions. One table, kOptions, tells the parser which options exist and
 * supplies the help text. Parse then asks for the values by name through one lambda, checks them
 * against their ranges and stores them, most numbers by way of two further tables. An absent
 * number or mode leaves its field at the default. The first bad value ends Parse with a message
 * and exit code 2, while fields stored before it stay changed, so the object is not to be used
 * after a false return.
 */
#include "ServerOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Each option has the same name on the command line and in the config file.
struct OptionDef
{
    // Also the key that Parse looks up. A row here makes an option accepted and listed in the
    // help, but it has no effect until Parse reads it.
    const char* name;
    // The placeholder shown in the help. Because it is not empty, the parser demands a value after
    // the option.
    const char* value;
    // Defaults and ranges quoted here are only prose. The defaults in force are the initialisers
    // in ServerOptions.h and the ranges are in Parse, so a change there needs the same change
    // here.
    const char* help;
};

// The help lists the options in this order. A name that Parse asks for must have a row, because
// QCommandLineParser warns about names it was not given and reports them as not set.
const OptionDef kOptions[] = {
    {"port", "port", "Message port (default 1111; 0 picks a free port and prints it)."},
    {"web-port", "port",
     "Port of the guide and help pages (default 80; 0 turns them off; auto picks a free port "
     "and prints it)."},
    {"listen", "address", "Address to listen on (default 127.0.0.1)."},
    {"database", "path|url",
     "SQLite database file (default $XDG_DATA_HOME/qvserverd/qvserverd.db), or a PostgreSQL "
     "database shared by several servers: postgresql://[user@]host[:port]/name (a password "
     "belongs in ~/.pgpass or PGPASSFILE, not on the command line)."},
    {"guide-address", "host:port",
     "Server listed on the guide page (default: the listen address and message port)."},
    {"pwhash-cost", "cost",
     "Password hash cost of new passwords: owasp (default; argon2id t=2 m=19 MiB, OWASP's "
     "minimum), interactive (t=2 m=64 MiB), moderate (t=3 m=256 MiB), or min (tests and load "
     "runs only). Stored hashes keep the cost they were made with."},
    {"hash-threads", "n",
     "Threads that check passwords (default: one per core, at most as many as a quarter of "
     "the memory can run at once)."},
    {"io-threads", "n", "Threads that read and write the sockets (default 2)."},
    {"rate", "n", "Packets per second a connection may send on average (default 200)."},
    {"burst", "n", "Packets a connection may send in one burst (default 1000)."},
    {"max-message", "bytes", "Largest parameter a peer may send (default 262144)."},
    {"max-transfers", "n",
     "Files relayed at once on the whole server (default 10000); an offer beyond it is "
     "cancelled back to its sender."},
    {"max-transfers-per-user", "n",
     "Files one user may send or receive at once (default 500)."},
    {"sync", "mode",
     "full (default): nobody hears of a change before it is on disk; normal: replies do not "
     "wait for the disk, and the last changes survive a crash of the server but not of the "
     "machine."},
    {"login-free-failures", "n",
     "Wrong passwords in a row (per account, address, or both) before each further one makes "
     "the next check wait: 1 s, then twice as long each time, up to a minute (default 3)."},
    {"login-lock-failures", "n",
     "Wrong passwords in a row that lock signing on (default 10). The address an account "
     "last signed on from is held only to its own count for that account."},
    {"login-lock-seconds", "s", "How long such a lock lasts (default 900)."},
    {"wal-limit", "MiB",
     "Largest size of the database's write-ahead log (default 128; 16 to 4096): checkpoints "
     "start it over before it gets there. SQLite only."},
    {"log-days", "days",
     "Messages older than this leave the message log (default 365; 0 keeps them all). Offline "
     "messages and receipts still owed are kept however old."},
    {"max-packet", "bytes",
     "Largest whole message from a signed-on peer (default 1048576); larger ones drop it."},
    {"max-signon-packet", "bytes",
     "Largest message before sign-on (default 16384; RECONNECT, which lists the contacts, may "
     "reach --max-packet)."},
    {"max-input-total", "MiB",
     "Partial messages held for all connections at once (default 256); the connection that "
     "would pass it is dropped."},
    {"max-unsent", "MiB",
     "Unsent output after which a peer that does not read is dropped (default 16)."},
    {"output-bound", "KiB",
     "Unsent output above which a peer's requests wait until it has read (default 1024)."},
    {"signon-timeout", "s", "Time a new connection has to sign on (default 30)."},
    {"idle-timeout", "s",
     "Silence, or output not taken, after which a signed-on connection is closed (default "
     "300, above the client's 120-second keep-alive)."},
    {"max-connections", "n",
     "Connections held at once (default: the open-file limit less a reserve); when full, the "
     "oldest one not signed on makes room."},
    {"max-unsigned-per-address", "n",
     "Connections not signed on from one address (default 1024; 0: no limit)."},
    {"work-rate", "ms",
     "Server time one connection may use per second (default 100); above it its requests "
     "wait."},
    {"work-burst", "ms", "Server time one connection may use in a burst (default 1000)."},
    {"max-items", "n",
     "Entries in one contact list, block list or preference edit (default 500)."},
    {"max-recipients", "n", "Recipients of one message (default 200)."},
    {"max-fanout", "bytes",
     "Message size times recipients for one message (default 4194304)."},
    {"max-body", "bytes", "Largest message body (default 65536)."},
    {"mailbox-messages", "n",
     "Messages kept for a user who is not signed on (default 1000)."},
    {"mailbox-bytes", "MiB", "Bytes kept for a user who is not signed on (default 16)."},
    {"find-budget", "ms",
     "Time one directory search may take before it is answered as too broad (default 20)."},
    {"max-database", "MiB",
     "Size the database may grow to (default 0: the disk's size); when full, sign-on goes on "
     "and new messages are refused. SQLite only; PostgreSQL's disk-full errors act the same."},
    {"conference-members", "n", "Members one conference may hold (default 500)."},
    {"conference-name", "n", "Longest conference name in characters (default 320)."},
    {"conferences-per-user", "n", "Conferences one user may be in at once (default 20)."},
    {"public-conferences", "n", "Public conferences that may be open at once (default 1000)."},
    {"conference-line", "bytes", "Longest conference line (default 65536)."},
    {"cluster", "nats://host:port[,...]",
     "Join a cluster of servers that share one PostgreSQL database (--database "
     "postgresql://...) and reach each other through these NATS servers. Without it the "
     "server runs alone."},
    {"cluster-lease", "ms",
     "A cluster node not heard from for this long is taken for dead and its users for signed "
     "off (default 3000; each node says it lives three times as often)."},
    {"config", "file",
     "INI file with any of these options as keys (default "
     "$XDG_CONFIG_HOME/qvserverd/qvserverd.conf when it exists)."},
};

// A whole message holds its largest parameter and a header.
qint64 PacketLimitsHeadroom()
{
    // Added to the largest parameter to get the least whole-message limit: the default 262144
    // bytes need a packet limit of at least 278528.
    return 16 * 1024;
}

// Reads a decimal number with both bounds inclusive. Empty text, a suffix as in "64k" and a number
// too big for 64 bits all fail in toLongLong, so nothing wraps around into the range. On failure
// *out keeps its old value.
bool ToInt(const QString& text, qint64 low, qint64 high, qint64* out)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}
} // namespace

// Only puts the path together; neither folder nor file is created here. The generic location holds
// no application name, so the path does not depend on what QCoreApplication was told.
QString CServerOptions::DefaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qvserverd/qvserverd.db");
}

// Used only when no --config is given, and the file need not exist then.
QString CServerOptions::DefaultConfigPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qvserverd/qvserverd.conf");
}

// False does not always mean an error: --help also returns false, with exit code 0, so the caller
// has to exit with *exitCode and not with a fixed failure code.
bool CServerOptions::Parse(const QStringList& arguments, QString* message, int* exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("qvserverd - the Quorvantis message server.\n"
                       "Options may also be set in the config file, one 'name=value' line each."));
    parser.addHelpOption();
    for (const OptionDef& def : kOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(def.name),
                                            QString::fromLatin1(def.help),
                                            QString::fromLatin1(def.value)));
    // parse() is used and not process(), which would print and end the program by itself. An
    // unknown option or a missing value arrives here as false, and the caller decides where the
    // text goes.
    if (!parser.parse(arguments)) {
        *message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
        *exitCode = 2;
        return false;
    }
    // Tested before the config file is looked at, so the help can be had even when that file is
    // missing or holds bad values.
    if (parser.isSet(QStringLiteral("help"))) {
        *message = parser.helpText();
        *exitCode = 0;
        return false;
    }

    // Taken from the command line alone: a "config" key inside the file is not followed.
    QString configPath = parser.value(QStringLiteral("config"));
    const bool explicitConfig = !configPath.isEmpty();
    if (!explicitConfig)
        configPath = DefaultConfigPath();
    // Only a file the user named must exist. A missing default file is normal and leaves the
    // command line and the built-in defaults.
    if (explicitConfig && !QFileInfo::exists(configPath)) {
        *message = QStringLiteral("config file %1 does not exist\n").arg(configPath);
        *exitCode = 2;
        return false;
    }
    QSettings config(configPath, QSettings::IniFormat);
    // The command line wins as soon as the option is set, even to nothing: "--port=" hides a port
    // in the file, and the empty result then leaves the built-in default. An option given twice
    // yields its last value. A key missing from the file gives an empty string, which the callers
    // treat as not given.
    auto value = [&](const char* name) -> QString {
        const QString key = QString::fromLatin1(name);
        if (parser.isSet(key))
            return parser.value(key);
        return QFileInfo::exists(configPath) ? config.value(key).toString() : QString();
    };
    // Returns false in every case so that a caller can write "return bad(...)". The value is
    // looked up again for the message, which names the option in its command-line form even if the
    // value came from the file. Both markers are filled in one pass, so a "%1" typed by the user
    // stays as typed.
    auto bad = [&](const char* name) {
        *message = QStringLiteral("bad value for --%1: %2\n").arg(QLatin1String(name), value(name));
        *exitCode = 2;
        return false;
    };

    // Scratch space shared by the numeric options below. It is read only after a ToInt that
    // succeeded, so no value leaks from one option into the next.
    qint64 n = 0;
    if (const QString v = value("port"); !v.isEmpty()) {
        // The range makes the cast to quint16 exact: 65535 passes, 65536 is refused instead of
        // becoming 0, which would mean a free port.
        if (!ToInt(v, 0, 65535, &n))
            return bad("port");
        m_nPort = quint16(n);
    }
    // The word "auto" is the only way to the internal -1. A typed "-1" fails the lower bound of 0
    // and is refused.
    if (const QString v = value("web-port"); !v.isEmpty()) {
        if (v == QLatin1String("auto"))
            m_nWebPort = -1;
        else if (ToInt(v, 0, 65535, &n))
            m_nWebPort = int(n);
        else
            return bad("web-port");
    }
    if (const QString v = value("listen"); !v.isEmpty()) {
        // setAddress reads numeric IPv4 or IPv6 text and looks nothing up, so a host name such as
        // "localhost" is refused.
        if (!m_listenAddress.setAddress(v))
            return bad("listen");
    }
    // Stored even when empty, unlike the options above. The database then gets its default path,
    // so it is not empty after a successful Parse, while an empty guide address stays empty and is
    // derived elsewhere.
    m_strDatabase = value("database");
    if (m_strDatabase.isEmpty())
        m_strDatabase = DefaultDatabasePath();
    m_strGuideAddress = value("guide-address");
    if (const QString v = value("cluster"); !v.isEmpty()) {
        m_listCluster = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& url : m_listCluster)
            url = url.trimmed();
        // A value of only commas leaves no entry. It is refused because an empty list means that
        // the server runs alone, which is not what someone who set the option asked for.
        if (m_listCluster.isEmpty())
            return bad("cluster");
    }
    // The words are compared exactly, case included: "Owasp" is refused. A new cost needs a branch
    // here as well as an enum value and the help text.
    if (const QString v = value("pwhash-cost"); !v.isEmpty()) {
        if (v == QLatin1String("min"))
            m_hashCost = HashCost::Minimum;
        else if (v == QLatin1String("interactive"))
            m_hashCost = HashCost::Interactive;
        else if (v == QLatin1String("moderate"))
            m_hashCost = HashCost::Moderate;
        else if (v == QLatin1String("owasp"))
            m_hashCost = HashCost::Owasp;
        else
            return bad("pwhash-cost");
    }
    if (const QString v = value("hash-threads"); !v.isEmpty()) {
        // The lower bound is 1 because 0 in the field means one thread per core; that choice is
        // made by leaving the option out.
        if (!ToInt(v, 1, 64, &n))
            return bad("hash-threads");
        m_nHashThreads = int(n);
    }
    if (const QString v = value("io-threads"); !v.isEmpty()) {
        if (!ToInt(v, 1, 64, &n))
            return bad("io-threads");
        m_nIoThreads = int(n);
    }
    if (const QString v = value("rate"); !v.isEmpty()) {
        if (!ToInt(v, 1, 1000000, &n))
            return bad("rate");
        m_nRatePerSecond = int(n);
    }
    if (const QString v = value("burst"); !v.isEmpty()) {
        if (!ToInt(v, 1, 10000000, &n))
            return bad("burst");
        m_nRateBurst = int(n);
    }
    if (const QString v = value("max-message"); !v.isEmpty()) {
        if (!ToInt(v, 1024, 16 * 1024 * 1024, &n))
            return bad("max-message");
        // Must be stored before the packet limit is compared with it below, or the comparison
        // would use the default.
        m_nMaxMessageBytes = n;
    }
    if (const QString v = value("sync"); !v.isEmpty()) {
        // Both words are tested by name, so a misspelt "full" stops the start instead of quietly
        // selecting the weaker mode.
        if (v != QLatin1String("full") && v != QLatin1String("normal"))
            return bad("sync");
        m_bFullSync = v == QLatin1String("full");
    }
    // Used below both as units and as plain factors: a bound of 64 * KiB with the unit MiB means
    // 65536 MiB, which is 64 GiB.
    constexpr qint64 KiB = 1024, MiB = 1024 * 1024;
    // The qint64 options. The bounds are in the unit the user types, and the unit is applied after
    // the check: "max-input-total" 256 passes 1 to 65536 and is stored as 268435456 bytes. The
    // largest product, for "max-database", is 2^50 and fits. A row with bounds in bytes but a unit
    // of MiB would let far too much through.
    const struct
    {
        const char* name;
        // Points into this object, which is why the table is built inside Parse on each call.
        qint64* target;
        qint64 low, high, unit;
    } numbers[] = {
        {"max-packet", &m_nMaxPacketBytes, 16 * KiB, 64 * MiB, 1},
        {"max-signon-packet", &m_nMaxSignOnPacketBytes, 4 * KiB, 64 * MiB, 1},
        {"max-input-total", &m_nMaxInputTotal, 1, 64 * KiB, MiB},
        {"max-unsent", &m_nMaxUnsentBytes, 1, 4 * KiB, MiB},
        {"output-bound", &m_nOutputBound, 16, 1024 * KiB, KiB},
        {"signon-timeout", &m_nSignOnSeconds, 1, 3600, 1},
        {"idle-timeout", &m_nIdleSeconds, 1, 86400, 1},
        {"max-connections", &m_nMaxConnections, 0, 10000000, 1},
        {"max-unsigned-per-address", &m_nMaxUnsignedPerAddress, 0, 10000000, 1},
        {"work-rate", &m_nWorkRateMs, 1, 1000, 1},
        {"work-burst", &m_nWorkBurstMs, 1, 600000, 1},
        {"max-items", &m_nMaxItems, 1, 1000000, 1},
        {"max-recipients", &m_nMaxRecipients, 1, 1000000, 1},
        {"max-fanout", &m_nMaxFanoutBytes, 1024, 64 * KiB * MiB, 1},
        {"max-body", &m_nMaxBodyBytes, 1024, 16 * MiB, 1},
        {"mailbox-messages", &m_nMailboxMessages, 1, 100000000, 1},
        {"mailbox-bytes", &m_nMailboxBytes, 1, 1024 * KiB, MiB},
        {"find-budget", &m_nFindBudgetMs, 1, 60000, 1},
        {"max-database", &m_nMaxDatabaseBytes, 0, 1024 * KiB * KiB, MiB},
        {"login-lock-seconds", &m_signOnPolicy.m_nLockMs, 1, 7 * 86400, 1000},
        {"cluster-lease", &m_nClusterLeaseMs, 300, 600000, 1},
    };
    for (const auto& number : numbers) {
        if (const QString v = value(number.name); !v.isEmpty()) {
            if (!ToInt(v, number.low, number.high, &n))
                return bad(number.name);
            *number.target = n * number.unit;
        }
    }
    // Without this a parameter of the allowed size could not arrive in any message. With
    // --max-message 4194304 and the default packet limit of 1048576, the limit becomes 4210688. A
    // smaller --max-packet is raised the same way, without an error.
    if (m_nMaxPacketBytes < m_nMaxMessageBytes + PacketLimitsHeadroom())
        m_nMaxPacketBytes = m_nMaxMessageBytes + PacketLimitsHeadroom();
    // The int options, apart from the table above because the pointer type differs and no unit
    // applies. Some lower bounds of 0 have a meaning of their own: "log-days" 0 keeps every entry,
    // and "login-free-failures" 0 makes the first wrong password cost a wait.
    const struct
    {
        const char* name;
        qint64 low, high;
        int* field;
    } limits[] = {
        {"conference-members", 2, 100000, &m_nConferenceMembers},
        {"conference-name", 16, 4096, &m_nConferenceNameLength},
        {"conferences-per-user", 1, 1000, &m_nConferencesPerUser},
        {"public-conferences", 0, 1000000, &m_nPublicConferences},
        {"conference-line", 256, 16 * 1024 * 1024, &m_nConferenceLineBytes},
        {"max-transfers", 1, 1000000, &m_nMaxTransfers},
        {"max-transfers-per-user", 1, 100000, &m_nMaxTransfersPerUser},
        {"login-free-failures", 0, 1000, &m_signOnPolicy.m_nFreeFailures},
        {"login-lock-failures", 1, 100000, &m_signOnPolicy.m_nLockFailures},
        {"wal-limit", 16, 4096, &m_nWalLimitMiB},
        {"log-days", 0, 36500, &m_nLogDays},
    };
    for (const auto& limit : limits)
        if (const QString v = value(limit.name); !v.isEmpty()) {
            // The highest bound in the table is 16777216, so the cast to int below loses nothing.
            // A new row must keep its upper bound within int.
            if (!ToInt(v, limit.low, limit.high, &n))
                return bad(limit.name);
            *limit.field = int(n);
        }
    return true;
}
