/*
 * Builds the user-visible wording of file transfers: questions, warnings, row statuses and column
 * headers. Every function goes through the local tr(), which looks the English text up when
 * called, so nothing is cached here. Two of the statuses are more than display text, because
 * UpdateDisplayTexts compares a row's stored status with them to decide whether the row is final.
 */
#include "filexfer/FileTransferTexts.h"

#include <QCoreApplication>

namespace FileTransferText {

namespace {
// QCoreApplication::translate returns the source text itself when no translation is installed.
QString tr(const char* text)
{
    return QCoreApplication::translate("FileTransferText", text);
}
} // namespace

QString Caption()
{
    return tr("File Transfer");
}

QString ErrorCaption()
{
    return tr("Error");
}

QString ServerCancelled()
{
    return tr("SERVER CANCELLED");
}

QString SaveAllFilesHere()
{
    return tr("(Save all files here)");
}

QString SaveFilter()
{
    return tr("All Files (*)");
}

QString SaveCaption()
{
    return tr("Save As");
}

QString OneFileQuestion(const QString& senderDisplay, const QString& name)
{
    // Both values go into one arg() call, which replaces the markers in a single pass, so a "%2"
    // inside the sender's name is not taken for the file's place.
    return tr("%1 is sending you a file called %2. Do you want to accept it?")
        .arg(senderDisplay, name);
}

QString SeveralFilesQuestion(const QString& senderDisplay, int count)
{
    return tr("%1 is sending you %2 files. Do you want to accept them?")
        .arg(senderDisplay)
        .arg(count);
}

QString CouldNotBeOpened(const QString& name)
{
    return tr("Error: %1 could not be opened and will not be sent.").arg(name);
}

QString TooLarge(const QString& name)
{
    return tr("Error: %1 is larger than 2 GB and will not be sent.").arg(name);
}

QString PeerCancelled(const QString& from)
{
    return tr("%1 cancelled the transfer.").arg(from);
}

QString WriteFailed(const QString& path)
{
    return tr("Writing to %1 failed.\nPlease choose another location.").arg(path);
}

QString SentTooMuch(const QString& from, const QString& name)
{
    // One arg() call again, since both names may contain percent signs.
    return tr("%1 sent more of %2 than was asked for, so the transfer was stopped.")
        .arg(from, name);
}

QString EndedEarly(const QString& from, const QString& name)
{
    return tr("%1 stopped sending %2 before the whole file arrived, so the transfer was "
              "stopped.")
        .arg(from, name);
}

QString ReadFailed(const QString& path)
{
    return tr("Reading %1 failed, so its transfer was stopped.").arg(path);
}

QString WriteStopped(const QString& path)
{
    return tr("Writing to %1 failed, so its transfer was stopped.").arg(path);
}

QString UnnamedFile()
{
    return tr("Unnamed file");
}

QString ConnectionLost()
{
    return tr("The connection to the server was lost, so the file transfers under way were "
              "cancelled.");
}

QString ToPeer(const QString& name)
{
    // The name is appended rather than passed to arg(), so it appears unchanged; the space after
    // the colon is part of the translated text.
    return tr("To: ") + name;
}

QString FromPeer(const QString& name)
{
    return tr("From: ") + name;
}

QString Waiting()
{
    return tr("Waiting...");
}

// Must differ from the other status texts: a row showing it, or Cancelled(), is no longer updated.
QString Finished()
{
    return tr("Finished");
}

QString Cancelled()
{
    return tr("Cancelled");
}

QString Completed(int percent)
{
    // Only "%1" is a marker; the percent sign followed by a space stays, so 25 gives "25 %
    // Completed".
    return tr("%1 % Completed").arg(percent);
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
    // The bound 6 must match the number of headers above; a column outside 0 to 5 gives an empty
    // text instead of reading past the array.
    return column >= 0 && column < 6 ? tr(headers[column]) : QString();
}

QString CancelItem()
{
    return tr("Cancel File Transfer");
}

} // namespace FileTransferText
