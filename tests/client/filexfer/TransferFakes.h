/*
 * Provides what file transfer tests need to run the controller without a network or windows. A
 * test builds a peer's message with TransferPackets and hands it to the desk, whose session
 * delivers it to the controller's handlers. The controller then acts on the recording fakes, and
 * the test reads their lists. Answers to questions and save dialogs are queued in the fake screen
 * before the message is delivered.
 */
#pragma once

// A recording stand-in for the transfer controller's screen, the messages a peer sends, and the
// controller over the recording fakes of ClientFakes.h with no network.

#include "ClientFakes.h"
#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/SettingsStore.h"
#include "filexfer/FileTransferController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// Each call is recorded and answered at once from a queue, oldest entry first. With empty queues
// an offer is accepted but the save dialog is cancelled, so a test that wants a file saved must
// queue a path.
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
        // Takes the number of open notices at the moment of the question, which shows whether an
        // offer was noted before the user was asked.
        m_listNoticesWhileAsked.append(m_setNotices.size());
        // The hook is cleared before it runs, so a second question raised from inside it does not
        // call it again. It runs before the answer is taken, so it may still queue one.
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

// The messages a peer sends, and files whose bytes tell every block apart.
struct TransferPackets
{
    // The recipient is the address that TransferDeskOf gives its session. Texts become parameters
    // in list order, and that order is the message format, so callers must keep it.
    static std::unique_ptr<Packet> Incoming(const QString& command, const QString& from,
                                            const QStringList& texts = {})
    {
        auto p = std::make_unique<Packet>();
        p->AddHeader(QStringLiteral("ann@example.com"), command, from);
        for (const QString& text : texts)
            p->AddStringParam(text);
        return p;
    }
    // A file of the given size in a folder, with bytes that tell every block apart.
    static QString MakeFileIn(const QTemporaryDir& work, const QString& name, qint64 size)
    {
        // The name may contain folders, which are created first. An empty result means that the
        // file could not be opened.
        const QString path = work.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(Pattern(size));
        return path;
    }
    // The byte at offset n is (7n + n/251) modulo 256. With 7n alone the bytes would repeat every
    // 256; the second term shifts them, so offset 256 gives 1 where offset 0 gives 0. Pass the
    // offset of a block as "from" to get the bytes expected there.
    static QByteArray Pattern(qint64 size, qint64 from = 0)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(((from + i) * 7 + (from + i) / 251) & 0xff);
        return bytes;
    }
    // A missing file and an empty one both give an empty array, so check existence separately
    // where it matters.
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
        auto p = Incoming(QStringLiteral("REQUESTFILETRANSFER"), from);
        // By default the count matches the list. Any count from 0 up is sent as given, so a test
        // can announce 3 files and describe only one.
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
        auto p = Incoming(QStringLiteral("NEWFILEBLOCK"), from, {path, key});
        // The length travels twice, as the size of the buffer and as a number after it; here the
        // two always agree.
        p->AddParam("buffer", qint32(bytes.size()), bytes.constData());
        p->AddLongParam(qint32(bytes.size()));
        return p;
    }
    static std::unique_ptr<Packet> Request(const QString& from, const QString& path,
                                           const QString& key, qint32 wanted)
    {
        auto p = Incoming(QStringLiteral("REQUESTFILEBLOCK"), from, {path, key});
        p->AddLongParam(wanted);
        return p;
    }
    static std::unique_ptr<Packet> Confirm(const QString& from, const QString& path,
                                           const QString& key)
    {
        return Incoming(QStringLiteral("CONFIRMSUCCESSFULTRANSFER"), from, {path, key});
    }
    // The key comes before the path here, while blocks, requests and confirmations carry the path
    // first.
    static std::unique_ptr<Packet> Cancel(const QString& from, const QString& key,
                                          const QString& path, const QString& reason)
    {
        return Incoming(QStringLiteral("CANCELFILETRANSFER"), from, {key, path, reason});
    }

    // "COMMAND to params": a buffer as "<n bytes>".
    static QString Describe(const Packet* p)
    {
        if (!p)
            return QStringLiteral("(nothing)");
        QStringList words{p->m_strCommand.toUpper(), p->m_strTo};
        for (int i = 0; i < p->ParamCount(); ++i) {
            const QByteArray& type = p->m_listParams[i].m_strType;
            // Numbers are written out and buffers shown by size only, so a parameter of 4 raw
            // bytes reads "<4 bytes>" and expected texts stay short. Any other type is read as a
            // string.
            words << (type == "long"     ? QString::number(p->GetLongAtIndex(i))
                      : type == "buffer" ? QStringLiteral("<%1 bytes>").arg(p->GetParamSize(i))
                                         : p->GetStringAtIndex(i));
        }
        return words.join(QLatin1Char(' '));
    }
};

// The controller over the fakes, with no network: packets are delivered straight to its
// handlers and read back from the session's list. The screen is the recording one, or the
// program's own windows.
template <class Ui = RecordingTransferUi> struct TransferDeskOf : TransferPackets
{
    static inline const QString kBob = QStringLiteral("bob@example.com");

    TransferDeskOf()
    {
        session.m_strEmail = QStringLiteral("ann@example.com");
        contacts.AddGroup(QStringLiteral("Friends"), true);
        contacts.AddContact(QStringLiteral("Friends"), kBob, QStringLiteral("Bob"));
        // The branch is compiled only for a screen that has a matching Attach().
        // RecordingTransferUi has none, so it is left out there. The controller already exists,
        // since all members are built before this body runs.
        if constexpr (requires { ui.Attach(controller); })
            ui.Attach(controller);
    }

    QString MakeFile(const QString& name, qint64 size) { return MakeFileIn(dir, name, size); }
    // The packet is freed when this returns, so a reference to it kept by a handler would dangle.
    void Dispatch(std::unique_ptr<Packet> p) { session.Deliver(*p); }
    // An offer arrives and is answered (the questions come once the packet is done).
    void Answer(std::unique_ptr<Packet> offer)
    {
        Dispatch(std::move(offer));
        // Runs the event loop until the questions are answered, for 10 seconds at most. Answers
        // and save paths must be queued before the call.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.HasPendingOffers(), 10000);
    }

    // Members are built in the order written, so the folder must stand before the settings, whose
    // file lies in it.
    QTemporaryDir dir;
    CSettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    CContactList contacts;
    RecordingSoundPlayer sounds;
    FakeClock clock;
    RecordingSessionLink session;
    Ui ui;
    // Must stay last: it is built from the members above and, as the last one, is destroyed before
    // them.
    CFileTransferController controller{{session, ui, contacts, settings, sounds, clock}};
};
using TransferDesk = TransferDeskOf<>;
