#pragma once

// One message of the Quorvantis protocol: a text header and an ordered list of typed
// parameters, with its wire form. Texts are QString in memory and UTF-8 on the wire.

#include "QvLibExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

// Thrown by FillFromBuffer / ReadBufferFromBuffer when the bytes end before the message does.
// Not an error: the caller keeps the bytes and parses again when more arrive.
class QVLIB_EXPORT PacketIncompleteException : public std::runtime_error
{
public:
    PacketIncompleteException() : std::runtime_error("incomplete message") {}
};

struct QVLIB_EXPORT PacketParam
{
    qint32 m_nSize = 0;   // byte count of m_pData
    QByteArray m_strType; // type word: "string", "long", "buffer", "binary", ...
    QByteArray m_pData;   // exactly m_nSize bytes, owned
};

class QVLIB_EXPORT Packet
{
public:
    Packet();
    // Copy through the wire form (header values come out lower-cased); null gives an empty
    // packet whose version is empty.
    explicit Packet(const Packet* source);
    virtual ~Packet();

    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // Header
    void AddHeader(const QString& to, const QString& command);
    void AddHeader(const QString& to, const QString& command, const QString& from);
    void AddFromField(const QString& text);
    void AddToField(const QString& text);
    void AddTimeField(const QString& text);
    void AddCommandField(const QString& text);
    void AddParamCountField(qint32 n); // -1 stands for the number of parameters held
    QString SetTime();
    static void SetVersion(const QString& text);
    static void SetDefaultUsername(const QString& text);
    void SetQueueStatus(qint32 n);
    qint32 GetQueueStatus() const;
    QString getUsername() const;
    int InfoFromString(const QString& line);

    // Parameters
    void AddParam(const QByteArray& type, qint32 size, const void* data);
    void AddStringParam(const QString& text);
    void AddLongParam(qint32 value);
    QString GetStringAtIndex(int i) const;
    qint32 GetLongAtIndex(int i) const;
    const char* GetBufferAtIndex(int i) const; // still owned by the packet
    qint32 GetParamSize(int i) const;
    void GetByteArrayAtIndex(int i, QByteArray& array) const;
    void FillBufferAtIndex(int i, QByteArray& array) const;
    // Owned by the caller. Bytes that do not hold a whole, well-formed message (cut short, or
    // beyond the limits a peer is held to) give an empty packet.
    std::unique_ptr<Packet> GetPacketAtIndex(int i) const;
    void RemoveParamAtIndex(int i);
    void ClearParams();
    int ParamCount() const { return int(m_listParams.size()); }

    // Wire form
    void MakeBuffer(QByteArray& array) const;
    qsizetype FillFromBuffer(const QByteArray& array, qsizetype start);
    qsizetype FillFromBuffer(const char* data, qsizetype size, qsizetype start);
    int VerifyPacket() const;

    // Fields, in declared order; read directly by the client and the server.
    QList<PacketParam> m_listParams;
    QString m_strCommand;
    QString m_strFrom;
    QString m_strTo;
    QString m_strTime;
    qint32 m_nParamCount = 0;
    QString m_strVersion;
    qint32 m_nQueueStatus = 1;
    QString m_strUsername;
    qint32 m_nDeclaredParamCount = 0;

    static QString m_strDefaultUsername;
    static QString m_strStaticVersion;

private:
    friend class PacketParser;
    // One header line given as bytes; sets *countLine when it was the parameter_count line.
    int InfoFromBytes(const char* line, qsizetype size, bool* countLine);

    static void StuffBuffer(QByteArray& array, qsizetype& pos, const QString& text);
    static void StuffBuffer(QByteArray& array, qsizetype& pos, const char* bytes, qsizetype count);
    static QString ReadStringFromBuffer(const QByteArray& array, qsizetype& pos);
    static QByteArray ReadBufferFromBuffer(const QByteArray& array, qsizetype& pos,
                                           qsizetype count);
};
