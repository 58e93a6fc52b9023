#include "filexfer/FileTransferTexts.h"

#include <QCoreApplication>

namespace FileTransferText {

namespace {
QString Tr(const char* text)
{
    return QCoreApplication::translate("FileTransfer", text);
}
} // namespace

QString Caption()
{
    return Tr("File Transfer");
}

QString ErrorCaption()
{
    return Tr("Error");
}

QString ServerCancelled()
{
    return Tr("SERVER CANCELLED");
}

QString SaveAllFilesHere()
{
    return Tr("(Save all files here)");
}

QString SaveFilter()
{
    return Tr("All Files (*)");
}

QString SaveCaption()
{
    return Tr("Save As");
}

QString OneFileQuestion(const QString& senderDisplay, const QString& name)
{
    return Tr("%1 is sending you a file called %2. Do you want to accept it?")
        .arg(senderDisplay, name);
}

QString SeveralFilesQuestion(const QString& senderDisplay, int count)
{
    return Tr("%1 is sending you %2 files. Do you want to accept them?")
        .arg(senderDisplay)
        .arg(count);
}

QString CouldNotBeOpened(const QString& name)
{
    return Tr("Error: %1 could not be opened and will not be sent.").arg(name);
}

QString TooLarge(const QString& name)
{
    return Tr("Error: %1 is larger than 2 GB and will not be sent.").arg(name);
}

QString PeerCancelled(const QString& from)
{
    return Tr("%1 cancelled the transfer.").arg(from);
}

QString WriteFailed(const QString& path)
{
    return Tr("Writing to %1 failed.\nPlease choose another location.").arg(path);
}

QString SentTooMuch(const QString& from, const QString& name)
{
    return Tr("%1 sent more of %2 than was asked for, so the transfer was stopped.")
        .arg(from, name);
}

QString EndedEarly(const QString& from, const QString& name)
{
    return Tr("%1 stopped sending %2 before the whole file arrived, so the transfer was "
              "stopped.")
        .arg(from, name);
}

QString ReadFailed(const QString& path)
{
    return Tr("Reading %1 failed, so its transfer was stopped.").arg(path);
}

QString WriteStopped(const QString& path)
{
    return Tr("Writing to %1 failed, so its transfer was stopped.").arg(path);
}

QString UnnamedFile()
{
    return Tr("Unnamed file");
}

QString ConnectionLost()
{
    return Tr("The connection to the server was lost, so the file transfers under way were "
              "cancelled.");
}

QString ToPeer(const QString& name)
{
    return Tr("To: ") + name;
}

QString FromPeer(const QString& name)
{
    return Tr("From: ") + name;
}

QString Waiting()
{
    return Tr("Waiting...");
}

QString Finished()
{
    return Tr("Finished");
}

QString Cancelled()
{
    return Tr("Cancelled");
}

QString Completed(int percent)
{
    return Tr("%1 % Completed").arg(percent);
}

QString ColumnHeader(int column)
{
    static const char* const headers[] = {
        QT_TRANSLATE_NOOP("FileTransfer", "Nickname"),
        QT_TRANSLATE_NOOP("FileTransfer", "File Name"),
        QT_TRANSLATE_NOOP("FileTransfer", "Size (K)"),
        QT_TRANSLATE_NOOP("FileTransfer", "Time (sec)"),
        QT_TRANSLATE_NOOP("FileTransfer", "Rate (K/sec)"),
        QT_TRANSLATE_NOOP("FileTransfer", "% Completed"),
    };
    return column >= 0 && column < 6 ? Tr(headers[column]) : QString();
}

QString CancelItem()
{
    return Tr("Cancel File Transfer");
}

} // namespace FileTransferText
