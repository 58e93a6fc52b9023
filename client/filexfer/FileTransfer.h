#pragma once

// One file being sent or received. A transfer is known by (peer address, transfer key, sender
// path): every message of the transfer names it, compared exactly.

#include "filexfer/FileTransferRules.h"

#include <QString>

#include <memory>
#include <vector>

class Packet;
class QFile;

class CFileTransfer
{
public:
    using State = FileTransferRules::State;

    enum Direction
    {
        Receiving = 0,
        Sending = 1,
    };

    CFileTransfer(Direction direction, const QString& peerAddress, const QString& peerName,
                  const QString& key, const QString& senderPath, const QString& localName,
                  qint32 size);
    ~CFileTransfer();
    CFileTransfer(const CFileTransfer&) = delete;
    CFileTransfer& operator=(const CFileTransfer&) = delete;

    bool IsSending() const { return m_nDirection == Sending; }
    bool IsActive() const { return FileTransferRules::IsActive(m_nState); }
    bool IsOpen() const;
    qint32 Missing() const { return m_nSize - m_nBytesDone; }

    // The sender's file, opened for reading at the start.
    bool OpenForReading();
    // The receiver's file, created (or emptied) for writing; a missing folder path is made
    // first. False when it cannot be written.
    bool CreateForWriting();
    // Up to count bytes from the current place; false on a read error.
    bool Read(qint32 count, QByteArray& bytes);
    // Appends and flushes; false unless every byte reached the file.
    bool Append(const QByteArray& bytes);
    void Close();
    // Closes the receiver's file and removes what was written of it.
    void RemovePartialFile();

    // Brings the display texts up to date at the given time; false when nothing changed.
    bool UpdateDisplayTexts(qint64 now);

    // Fields, in declared order.
    // The offer while the send is held: it goes out when the send's turn comes.
    std::vector<std::unique_ptr<Packet>> m_listHeldBlocks;
    // The block sizes the receiver asked for while the send was held; answered at its turn.
    std::vector<qint32> m_listHeldRequests;
    std::unique_ptr<QFile> m_pFile;
    QString m_strSenderPath; // the file's full path on the sender's machine
    // Sender: the name offered. Receiver: the offered name, then the full path it is saved at.
    QString m_strLocalName;
    qint32 m_nSize = 0;
    qint64 m_nStartTime = 0; // seconds; 0 until the first block
    qint32 m_nBytesDone = 0;
    FileTransferRules::DisplayTexts m_texts;
    int m_nRow = -1;
    QString m_strKey;
    QString m_strPeerAddress;
    QString m_strPeerName; // "" for a receipt from someone who is not a contact
    Direction m_nDirection = Receiving;
    State m_nState = State::Waiting;
    // Receiver: the size of the last block asked for, which the answer may not exceed.
    qint32 m_nRequested = 0;
};
