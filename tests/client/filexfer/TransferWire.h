#pragma once

// The transfer controller on a session signed on to the fake server, with the recording
// stand-in for its boxes and dialogs. Incoming commands are dispatched directly; what the client
// sends is read from the fake server.

#include "MessagingWire.h"
#include "TransferFakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

struct TransferWire : SignedOnSession, TransferPackets
{
    // --- What leaves ----------------------------------------------------------------------
    // The next packet the client sent (PINGs skipped); null when none came in time.
    const Packet* Next(int timeoutMs = FakeServer::kDefaultWaitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (m_nSeen < server.PacketCount()) {
                const Packet* p = server.PacketAt(m_nSeen++);
                if (p->m_strCommand.toUpper() != QStringLiteral("PING"))
                    return p;
                continue;
            }
            server.WaitForPacketCount(m_nSeen + 1, int(timeoutMs - timer.elapsed()));
        }
        return nullptr;
    }
    // Nothing more leaves: a marker message sent now is the next thing to arrive.
    bool NothingMoreSent()
    {
        Packet marker;
        marker.AddHeader(QStringLiteral("SERVER"), QStringLiteral("MARKER"));
        h.Session().PostPacket(marker, 1);
        const Packet* p = Next();
        return p && p->m_strCommand.toUpper() == QStringLiteral("MARKER");
    }
    QString NextText() { return Describe(Next()); }

    // A one-file offer from a user, accepted to target, with its first block of 50 000 bytes
    // written: the receipt is running. False when a step did not happen.
    bool ReceiveFirstBlock(const QString& from, const QString& key, const QString& path,
                           qint32 size, const QString& target)
    {
        ui.m_listSavePaths.append(target);
        Answer(Offer(from, key, {{path, QFileInfo(target).fileName(), size}}));
        if (!NextText().startsWith(QStringLiteral("REQUESTFILEBLOCK")))
            return false;
        Dispatch(Block(from, path, key, Pattern(50000)));
        return NextText().startsWith(QStringLiteral("REQUESTFILEBLOCK")) &&
               QFileInfo(target).size() == 50000;
    }

    QString Key(const Packet* offer) const
    {
        return offer ? offer->GetStringAtIndex(1) : QString();
    }

    QString MakeFile(const QString& name, qint64 size) { return MakeFileIn(work, name, size); }
    // An offer arrives and is answered (the questions come once the packet is done).
    void Answer(std::unique_ptr<Packet> offer)
    {
        Dispatch(std::move(offer));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.HasPendingOffers(), 10000);
    }

    QTemporaryDir work;
    RecordingTransferUi ui;
    CFileTransferController controller{
        {h.Session(), ui, h.m_contacts, *h.m_pSettings, h.m_sounds, h.m_clock}};
};
