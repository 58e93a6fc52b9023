#pragma once

// What qvserverd is told at start: command-line options over a small INI config file over
// built-in defaults.

#include "SignOnGuard.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

struct CServerOptions
{
    enum class HashCost
    {
        Minimum, // for tests and load runs only: fast and weak
        Owasp,   // OWASP's minimum for argon2id: t=2, 19 MiB
        Interactive,
        Moderate,
    };

    QHostAddress m_listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 m_nPort = 1111;    // 0: an ephemeral port, printed on stdout
    int m_nWebPort = 80;       // 0: no web server; -1: an ephemeral port, printed on stdout
    QString m_strDatabase;     // empty: the default under the user's data folder
    QString m_strGuideAddress; // host:port listed on the guide page; empty: derived
    HashCost m_hashCost = HashCost::Owasp;
    int m_nHashThreads = 0; // 0: one per core, as the memory allows
    int m_nIoThreads = 2;       // socket threads
    int m_nRatePerSecond = 200; // sustained packets per second per connection
    int m_nRateBurst = 1000;    // packets a connection may send in one burst
    qint64 m_nMaxMessageBytes = 256 * 1024;

    // Limits that keep one connection or account to its share (0 where said: no limit).
    qint64 m_nMaxPacketBytes = 1024 * 1024;      // one whole message from a signed-on peer
    qint64 m_nMaxSignOnPacketBytes = 16 * 1024;  // one message before sign-on (not RECONNECT)
    qint64 m_nMaxInputTotal = 256 * 1024 * 1024; // partial messages over all connections
    qint64 m_nMaxUnsentBytes = 16 * 1024 * 1024; // a peer with more unsent output is dropped
    qint64 m_nOutputBound = 1024 * 1024;         // a peer's requests wait above this
    qint64 m_nSignOnSeconds = 30;
    qint64 m_nIdleSeconds = 300;
    qint64 m_nMaxConnections = 0;        // 0: as many as the open-file limit allows
    qint64 m_nMaxUnsignedPerAddress = 1024; // 0: no limit
    qint64 m_nWorkRateMs = 100;          // server time a connection may use per second
    qint64 m_nWorkBurstMs = 1000;        // and in one burst
    qint64 m_nMaxItems = 500;            // entries in one list edit or preference packet
    qint64 m_nMaxRecipients = 200;
    qint64 m_nMaxFanoutBytes = 4 * 1024 * 1024; // message size times recipients
    qint64 m_nMaxBodyBytes = 64 * 1024;
    qint64 m_nMailboxMessages = 1000;
    qint64 m_nMailboxBytes = 16 * 1024 * 1024;
    qint64 m_nFindBudgetMs = 20;
    qint64 m_nMaxDatabaseBytes = 0; // 0: the disk's size
    bool m_bFullSync = true; // fsync at every commit (false: at checkpoints only)
    CSignOnPolicy m_signOnPolicy;
    int m_nWalLimitMiB = 128; // the write-ahead log is kept below this
    int m_nLogDays = 365;     // log entries older than this are pruned; 0 keeps them all
    int m_nLogPageSize = 50;
    int m_nFindLimit = 100;
    int m_nBrowseLimit = 1000;
    int m_nMaxTransfers = 10000;      // files being relayed at once, on the whole server
    int m_nMaxTransfersPerUser = 500; // files one user sends or receives at once
    // Conferences
    int m_nConferenceMembers = 500;     // members of one conference
    int m_nConferenceNameLength = 320;  // characters of a conference name
    int m_nConferencesPerUser = 20;     // conferences one user is in at once
    int m_nPublicConferences = 1000;    // public conferences open at once
    int m_nConferenceLineBytes = 65536; // one conference line, in bytes of markup

    // Cluster: the NATS servers (empty: the server runs alone) and the lease of a node.
    QStringList m_listCluster;
    qint64 m_nClusterLeaseMs = 3000;

    // Parses the arguments (argv[0] first). On --help or a bad option writes the text to
    // *message and returns false with *exitCode set.
    bool Parse(const QStringList& arguments, QString* message, int* exitCode);

    static QString DefaultDatabasePath();
    static QString DefaultConfigPath();
};
