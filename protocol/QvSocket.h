#pragma once

// The TCP socket that carries Packet messages: frames what it receives, hands each complete
// message to processPacket, recognises an HTTP reply, and sends messages in their wire form.
// All of it runs on the thread that created the socket; sends and the two readers block it.

#include "Packet.h"
#include "PacketFramer.h"
#include "QvLibExport.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

#include <stdexcept>

// A socket error, or a blocking read that waited more than 5 seconds.
class QVLIB_EXPORT QvSocketException : public std::runtime_error
{
public:
    explicit QvSocketException(const char* what) : std::runtime_error(what) {}
};

class QVLIB_EXPORT QvSocket : public QTcpSocket
{
    Q_OBJECT
public:
    // Limits of one blocking send and one blocking wait for readable bytes.
    static constexpr int kSendLimitMs = 3000;
    static constexpr int kReadLimitMs = 5000;
    static constexpr qsizetype kSendChunk = 1024;

    explicit QvSocket(QObject* parent = nullptr);
    ~QvSocket() override;

    void Init();
    int isConnected() const;

    int SendPacket(const Packet* packet);
    int SendString(const QString& text);
    int SendYesMessage();
    int SendNoMessage(int code);

    void ReadString(QString& text);
    int Receive(char* bytes, int count);

    // Bytes received that do not yet finish a message.
    qsizetype pendingBytes() const { return m_framer.pendingBytes(); }
    // Bytes taken off the connection by the receive path so far.
    qint64 receivedBytes() const { return m_nReceived; }
    // Overrides the send and read limits above (tests, slow links).
    void setBlockingLimits(int sendMs, int readMs);

public Q_SLOTS:
    void OnReceive();

protected:
    virtual void processHTTP(const QString& text);
    virtual void processPacket(Packet* packet);
    // The peer broke the framing rules (a length, header or type word beyond every limit).
    // The default marks the socket not connected and drops the connection at once.
    virtual void processBroken();

    QByteArray m_baPending; // kept for the record; framing state lives in m_framer
    int m_bConnected = 0;

private:
    int SendBuffer(const char* bytes, qsizetype count);
    static QString ReadStringFromBuffer(QString& text, const QByteArray& array,
                                        qsizetype& position);
    void waitReadable(qint64 atLeast);
    void dropConnection();

    PacketFramer m_framer;
    qint64 m_nReceived = 0;
    int m_nSendLimitMs = kSendLimitMs;
    int m_nReadLimitMs = kReadLimitMs;
    bool m_bBlockingRead = false; // the blocking readers own the bytes while they wait
};
