#pragma once

// What one qvload run does.

#include <QString>
#include <QStringList>

struct CLoadOptions
{
    QString m_strHost = QStringLiteral("127.0.0.1");
    quint16 m_nPort = 1111;
    int m_nUsers = 100;
    int m_nContacts = 5;    // contacts per user (the next users by number)
    double m_dRate = 1000;  // messages per second over all senders
    double m_dSeconds = 10; // length of the traffic phase
    int m_nThreads = 4;
    int m_nConnectWindow = 100; // sign-ons in flight per thread
    bool m_bReceipts = true;    // recipients answer each message with MESSAGERECEIVED
    QString m_strPrefix = QStringLiteral("load");
    QString m_strPassword = QStringLiteral("load-password");
    // Local addresses to bind; empty: every user its own address in 127.0.0.0/8, in a block
    // picked at random per run, so back-to-back runs never meet each other's TIME-WAIT ports.
    QStringList m_listSources;
    int m_nSourceBlock = 2; // second byte of the addresses when m_listSources is empty
    qint64 m_nServerPid = 0;                                   // when given, its memory is sampled
    int m_nSetupTimeoutS = 600; // bound on sign-on and contact set-up
    double m_dHoldSeconds = 0;  // idle time between set-up and traffic
    bool m_bReconnect = false;  // cut every connection after set-up and come back with RECONNECT
    int m_nGuessers = 0; // connections that each send one wrong password, then close
    QString m_strWalPath;       // when given, this file's size is sampled during the traffic
};
