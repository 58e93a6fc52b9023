/*
 * Each Send function builds one packet whose parameters go by position, so the order of the Add
 * calls is the message layout. A key ties the messages of a transfer together; IsCancel() accepts
 * only kKey, so it does not suit a test that passes another key.
 */
#pragma once

// The transfer messages a client sends, as the transfer tests send them, and the data of a
// file: a pattern that shows any byte out of place.

#include "Packet.h"
#include "ServerTestClient.h"

#include <QList>
#include <QString>

namespace TransferPackets {
inline const QString kOffer = QStringLiteral("REQUESTFILETRANSFER");
inline const QString kRequest = QStringLiteral("REQUESTFILEBLOCK");
inline const QString kBlock = QStringLiteral("NEWFILEBLOCK");
inline const QString kConfirm = QStringLiteral("CONFIRMSUCCESSFULTRANSFER");
inline const QString kCancel = QStringLiteral("CANCELFILETRANSFER");
inline const QString kServerCancelled = QStringLiteral("SERVER CANCELLED");
inline const QString kKey = QStringLiteral("0315200109153012345");
inline constexpr int kBlockBytes = 50000;

struct OfferedFile
{
    QString m_strPath;
    QString m_strName;
    qint32 m_nSize;
};

inline void SendOffer(ServerTestClient& from, const QString& to, const QList<OfferedFile>& files,
               qint32 statedCount = -1, const QString& key = kKey)
{
    Packet p;
    p.AddHeader(to, kOffer, from.email());
    // A negative statedCount means the true number of files. Passing 3 with two files makes an
    // offer that contradicts itself.
    p.AddLongParam(statedCount < 0 ? qint32(files.size()) : statedCount);
    p.AddStringParam(key);
    for (const OfferedFile& f : files) {
        p.AddStringParam(f.m_strPath);
        p.AddStringParam(f.m_strName);
        p.AddLongParam(f.m_nSize);
    }
    from.send(p);
}

inline void SendRequest(ServerTestClient& from, const QString& to, const QString& path, qint32 wanted,
                 const QString& key = kKey)
{
    Packet p;
    p.AddHeader(to, kRequest, from.email());
    p.AddStringParam(path);
    p.AddStringParam(key);
    p.AddLongParam(wanted);
    from.send(p);
}

inline void SendBlock(ServerTestClient& from, const QString& to, const QString& path,
               const QByteArray& bytes, const QString& key = kKey)
{
    Packet p;
    p.AddHeader(to, kBlock, from.email());
    p.AddStringParam(path);
    p.AddStringParam(key);
    p.AddParam("buffer", qint32(bytes.size()), bytes.constData());
    // The length goes out twice, with the buffer and as a number of its own.
    p.AddLongParam(qint32(bytes.size()));
    from.send(p);
}

// The pattern repeats every 251 bytes, which does not divide kBlockBytes: 50000 = 199 * 251 + 51.
// The second block therefore starts at seed + 51, and swapped blocks show. Different seeds tell
// files apart.
inline QByteArray Bytes(int n, char seed)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// The cancel a client expects: key, path, reason, from the peer it has the transfer with.
inline bool IsCancel(const Packet* p, const QString& from, const QString& path,
                     const QString& reason)
{
    // A null packet gives false, so the result of a wait that timed out can be passed directly.
    return p && p->m_strFrom == from && p->GetStringAtIndex(0) == kKey &&
           p->GetStringAtIndex(1) == path && p->GetStringAtIndex(2) == reason;
}
} // namespace TransferPackets
