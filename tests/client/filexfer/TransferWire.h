#pragma once

// The transfer controller on a session signed on to the fake server, with a recording stand-in
// for its boxes and dialogs. Incoming commands are dispatched directly; what the client sends
// is read from the fake server.

#include "MessagingWire.h"

#include "filexfer/FileTransferController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class SessionTransferLink : public IFileTransferSession
{
public:
    explicit SessionTransferLink(CSessionWnd& session) : m_session(session) {}
    void PostPacket(const Packet& packet, int queueStatus) override
    {
        m_session.PostPacket(packet, queueStatus);
    }
    void SetCommandHandler(Command command, CommandHandler handler) override
    {
        m_session.SetCommandHandler(command, std::move(handler));
    }
    QString UserEmail() const override { return m_session.UserEmail(); }
    bool IsSignedOn() const override { return m_session.IsSignedOn(); }

private:
    CSessionWnd& m_session;
};

class RecordingTransferUi : public IFileTransferUi
{
public:
    struct SaveAsk
    {
        QString folder;
        QString proposed;
        bool askOverwrite = false;
    };

    void ShowTransferWindow() override { ++m_nWindowShown; }
    bool AskAcceptOffer(const QString& question) override
    {
        m_listQuestions.append(question);
        m_listNoticesWhileAsked.append(m_setNotices.size());
        if (m_fnDuringQuestion)
            std::exchange(m_fnDuringQuestion, nullptr)();
        return m_listAnswers.isEmpty() ? true : m_listAnswers.takeFirst();
    }
    QString ChooseSavePath(const QString& folder, const QString& proposed,
                           bool askOverwrite) override
    {
        m_listSaveAsks.append({folder, proposed, askOverwrite});
        return m_listSavePaths.isEmpty() ? QString() : m_listSavePaths.takeFirst();
    }
    void ShowWarning(const QString& caption, const QString& text) override
    {
        m_listWarnings.append(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    }
    void ShowMessage(const QString& text) override { m_listMessages.append(text); }
    void NoteFileOffer(const QString& id) override { m_setNotices.insert(id); }
    void ClearFileOffer(const QString& id) override { m_setNotices.remove(id); }

    int m_nWindowShown = 0;
    QStringList m_listQuestions;
    QList<int> m_listNoticesWhileAsked;
    QList<bool> m_listAnswers; // none left: OK
    std::function<void()> m_fnDuringQuestion;
    QList<SaveAsk> m_listSaveAsks;
    QStringList m_listSavePaths; // none left, or an empty one: Cancel
    QStringList m_listWarnings;
    QStringList m_listMessages;
    QSet<QString> m_setNotices;
};

struct TransferWire : SignedOnSession
{
    TransferWire()
    {
        QObject::connect(&h.Session(), &CSessionWnd::connectionLost, &controller,
                         &CFileTransferController::ConnectionLost);
        QObject::connect(&h.Session(), &CSessionWnd::sessionEnded, &controller,
                         &CFileTransferController::SessionEnded);
    }

    // A file of the given size in the work folder, with bytes that tell every block apart.
    QString MakeFile(const QString& name, qint64 size)
    {
        const QString path = work.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(Pattern(size));
        return path;
    }
    static QByteArray Pattern(qint64 size, qint64 from = 0)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(((from + i) * 7 + (from + i) / 251) & 0xff);
        return bytes;
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // --- What arrives ---------------------------------------------------------------------
    static std::unique_ptr<Packet> Offer(const QString& from, const QString& key,
                                         const QList<std::tuple<QString, QString, qint32>>& files,
                                         qint32 count = -1)
    {
        auto p = FromUser(QStringLiteral("REQUESTFILETRANSFER"), from);
        p->AddLongParam(count >= 0 ? count : qint32(files.size()));
        p->AddStringParam(key);
        for (const auto& [path, name, size] : files) {
            p->AddStringParam(path);
            p->AddStringParam(name);
            p->AddLongParam(size);
        }
        return p;
    }
    static std::unique_ptr<Packet> Block(const QString& from, const QString& path,
                                         const QString& key, const QByteArray& bytes)
    {
        auto p = FromUser(QStringLiteral("NEWFILEBLOCK"), from, {path, key});
        p->AddParam("buffer", qint32(bytes.size()), bytes.constData());
        p->AddLongParam(qint32(bytes.size()));
        return p;
    }
    static std::unique_ptr<Packet> Request(const QString& from, const QString& path,
                                           const QString& key, qint32 wanted)
    {
        auto p = FromUser(QStringLiteral("REQUESTFILEBLOCK"), from, {path, key});
        p->AddLongParam(wanted);
        return p;
    }
    static std::unique_ptr<Packet> Confirm(const QString& from, const QString& path,
                                           const QString& key)
    {
        return FromUser(QStringLiteral("CONFIRMSUCCESSFULTRANSFER"), from, {path, key});
    }
    static std::unique_ptr<Packet> Cancel(const QString& from, const QString& key,
                                          const QString& path, const QString& reason)
    {
        return FromUser(QStringLiteral("CANCELFILETRANSFER"), from, {key, path, reason});
    }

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
    // "COMMAND to params": a buffer as "<n bytes>".
    static QString Describe(const Packet* p)
    {
        if (!p)
            return QStringLiteral("(nothing)");
        QStringList words{p->m_strCommand.toUpper(), p->m_strTo};
        for (int i = 0; i < p->ParamCount(); ++i) {
            const QByteArray& type = p->m_listParams[i].m_strType;
            words << (type == "long"     ? QString::number(p->GetLongAtIndex(i))
                      : type == "buffer" ? QStringLiteral("<%1 bytes>").arg(p->GetParamSize(i))
                                         : p->GetStringAtIndex(i));
        }
        return words.join(QLatin1Char(' '));
    }
    QString NextText() { return Describe(Next()); }

    // A one-file offer from a user, accepted to target, with its first block of 50 000 bytes
    // written: the receipt is running. False when a step did not happen.
    bool ReceiveFirstBlock(const QString& from, const QString& key, const QString& path,
                           qint32 size, const QString& target)
    {
        ui.m_listSavePaths.append(target);
        Dispatch(Offer(from, key, {{path, QFileInfo(target).fileName(), size}}));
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

    QTemporaryDir work;
    SessionTransferLink link{h.Session()};
    RecordingTransferUi ui;
    CFileTransferController controller{
        {link, ui, h.m_contacts, *h.m_pSettings, h.m_sounds, h.m_clock}};
};
