#pragma once

// Every text the file transfers show, in one place.

#include <QString>

namespace FileTransferText {

QString Caption();          // "File Transfer"
QString ErrorCaption();     // "Error"
QString ServerCancelled();  // shown when the server ends a transfer
QString SaveAllFilesHere(); // the proposed name when several files are saved
QString SaveFilter();
QString SaveCaption(); // the save dialog

QString OneFileQuestion(const QString& senderDisplay, const QString& name);
QString SeveralFilesQuestion(const QString& senderDisplay, int count);
QString CouldNotBeOpened(const QString& name);
QString TooLarge(const QString& name);
QString PeerCancelled(const QString& from);
QString WriteFailed(const QString& path);
QString SentTooMuch(const QString& from, const QString& name);
QString EndedEarly(const QString& from, const QString& name);
QString ReadFailed(const QString& path);
QString WriteStopped(const QString& path);
QString UnnamedFile(); // a received file whose offered name has no usable part
QString ConnectionLost();

QString ToPeer(const QString& name);   // column 0 of a send
QString FromPeer(const QString& name); // column 0 of a receipt

QString Waiting();
QString Finished();
QString Cancelled();
QString Completed(int percent);

// The window's columns and its one menu item.
QString ColumnHeader(int column);
QString CancelItem();

} // namespace FileTransferText
