/*
 * Does the file handling of one transfer: opening or creating the file, moving bytes in sequence,
 * and closing or removing it. Read and Append need an earlier OpenForReading or CreateForWriting
 * and return false without one. The state, the start time and the byte count are kept up to date
 * by the caller, not here.
 */
#include "filexfer/FileTransfer.h"

#include "Packet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CFileTransfer::CFileTransfer(Direction direction, const QString& peerAddress,
                             const QString& peerName, const QString& key, const QString& senderPath,
                             const QString& localName, qint32 size)
    : m_strSenderPath(senderPath), m_strLocalName(localName), m_nSize(size), m_strKey(key),
      m_strPeerAddress(peerAddress), m_strPeerName(peerName), m_nDirection(direction)
{
}

// Defined here, where Packet and QFile are complete types, as the unique_ptr members need.
CFileTransfer::~CFileTransfer() = default;

bool CFileTransfer::IsOpen() const
{
    return m_pFile && m_pFile->isOpen();
}

bool CFileTransfer::OpenForReading()
{
    if (IsOpen())
        return true;
    auto file = std::make_unique<QFile>(m_strSenderPath);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    m_pFile = std::move(file);
    return true;
}

bool CFileTransfer::CreateForWriting()
{
    Close();
    auto file = std::make_unique<QFile>(m_strLocalName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A missing folder path is made from the top down, then the file is tried again.
        const QString folder = QFileInfo(m_strLocalName).absolutePath();
        if (QFileInfo::exists(folder) || !QDir().mkpath(folder) ||
            !file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    }
    m_pFile = std::move(file);
    return true;
}

bool CFileTransfer::Read(qint32 count, QByteArray& bytes)
{
    bytes.clear();
    if (!IsOpen())
        return false;
    if (count <= 0)
        return true;
    // The buffer is cut to what was read: asking for 1000 bytes with 300 left returns 300, and at
    // the end of the file an empty array with true.
    bytes.resize(count);
    const qint64 n = m_pFile->read(bytes.data(), count);
    if (n < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(qsizetype(n));
    return true;
}

bool CFileTransfer::Append(const QByteArray& bytes)
{
    if (!IsOpen())
        return false;
    // The flush brings a write error out now, while the caller can still act on it; Close reports
    // none.
    return m_pFile->write(bytes) == bytes.size() && m_pFile->flush();
}

void CFileTransfer::Close()
{
    if (m_pFile)
        m_pFile->close();
    m_pFile.reset();
}

void CFileTransfer::RemovePartialFile()
{
    // Meant for a receipt whose file has been created, since it deletes whatever lies at
    // m_strLocalName.
    Close();
    if (!m_strLocalName.isEmpty())
        QFile::remove(m_strLocalName);
}

bool CFileTransfer::UpdateDisplayTexts(qint64 now)
{
    return FileTransferRules::UpdateDisplayTexts(
        m_texts, {m_nState, m_nStartTime, now, m_nBytesDone, m_nSize});
}
