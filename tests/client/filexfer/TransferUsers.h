#pragma once

// Users who send each other files through the real qvserverd, for the end-to-end test and the
// transfer benchmark: the user of TwoUsers with the transfer controller beside its messaging,
// a recording screen for its questions, and a folder of its own for files.

#include "TransferFakes.h"
#include "TwoUsers.h"

namespace TwoUsers {

// A user with the transfers beside the messaging of TwoUsers::Person.
struct Sharer : Person
{
    explicit Sharer(const QString& address) : Person(address) {}

    QString Folder(const QString& name) const { return files.filePath(name); }

    QTemporaryDir files;
    RecordingTransferUi ui;
    CFileTransferController transfers{
        {h.Session(), ui, h.m_contacts, *h.m_pSettings, h.m_sounds, h.m_clock}};
};

} // namespace TwoUsers
