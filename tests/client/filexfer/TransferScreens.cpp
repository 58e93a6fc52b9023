// Draws docs/file-transfer.png: the transfer window with rows in several states, framed by the
// window manager. Not a test; run it under Xvfb with openbox:
//   cmake --build build --target filexfer_screens
//   Xvfb :97 -screen 0 1024x768x24 & DISPLAY=:97 openbox &
//   DISPLAY=:97 build/bin/filexfer_screens docs

#include "TransferFakes.h"

#include "filexfer/widgets/FileTransferDlg.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

namespace {

using D = TransferDesk;

// A send that ran for a while: its first blocks asked for and answered, the clock moved on.
QString Send(D& d, const QString& to, const QString& nickname, const QString& name, qint64 size)
{
    const QString path = d.MakeFile(name, size);
    d.controller.StartSending(to, nickname, {path});
    return path;
}

QString KeyOf(const D& d)
{
    return d.session.m_listSent.last().section(QLatin1Char(' '), 3, 3);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    D d;
    d.contacts.AddContact(QStringLiteral("Friends"), QStringLiteral("carol@example.com"),
                          QStringLiteral("Carol"));
    const QString carol = QStringLiteral("carol@example.com");
    d.clock.m_nNow = 1000;

    // Finished: a photo sent to Bob in 3 seconds.
    const QString photo = Send(d, D::kBob, QStringLiteral("Bob"), "holiday.jpg", 150000);
    const QString photoKey = KeyOf(d);
    for (int i = 0; i < 3; ++i) {
        d.Dispatch(D::Request(D::kBob, photo, photoKey, 50000));
        ++d.clock.m_nNow;
    }
    d.Dispatch(D::Confirm(D::kBob, photo, photoKey));

    // Running: a report on its way to Bob, 12 seconds in.
    const QString report = Send(d, D::kBob, QStringLiteral("Bob"), "report.pdf", 2100000);
    const QString reportKey = KeyOf(d);
    // Held: a note for Carol waits until the report is through.
    Send(d, carol, QStringLiteral("Carol"), "notes.txt", 4000);

    // Cancelled: a song from someone who is not a contact.
    d.ui.m_listSavePaths = {d.dir.filePath(QStringLiteral("song.mp3")),
                            d.dir.filePath(QStringLiteral("(Save all files here)"))};
    d.Answer(D::Offer(QStringLiteral("dave@example.net"), QStringLiteral("k1"),
                      {{"/home/dave/song.mp3", "song.mp3", 4200000}}));
    d.Dispatch(D::Block(QStringLiteral("dave@example.net"), "/home/dave/song.mp3",
                        QStringLiteral("k1"), D::Pattern(50000)));
    d.Dispatch(D::Cancel(QStringLiteral("dave@example.net"), QStringLiteral("k1"),
                         "/home/dave/song.mp3", QStringLiteral("Sender cancelled")));
    // Running: pictures from Carol, in a folder.
    d.Answer(D::Offer(carol, QStringLiteral("k2"),
                      {{"C:\\Pictures\\beach\\sea.png", "beach\\sea.png", 400000},
                       {"C:\\Pictures\\beach\\dunes.png", "beach\\dunes.png", 300000}}));
    const qint64 start = d.clock.m_nNow;
    for (int i = 0; i < 16; ++i) {
        d.clock.m_nNow = start + (i * 3) / 4;
        d.Dispatch(D::Request(D::kBob, report, reportKey, 50000));
        if (i < 2)
            d.Dispatch(D::Block(carol, "C:\\Pictures\\beach\\sea.png", QStringLiteral("k2"),
                                D::Pattern(50000)));
    }
    d.clock.m_nNow = start + 12;
    d.Dispatch(D::Request(D::kBob, report, reportKey, 50000));

    CFileTransferDlg dlg(d.controller);
    dlg.resize(dlg.width(), 200);
    dlg.move(40, 40);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    QTest::qWait(1500); // the window manager frames and draws the window
    const QRect frame = dlg.frameGeometry();
    const QPixmap shot =
        dlg.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return shot.save(out + QStringLiteral("/file-transfer.png")) ? 0 : 1;
}
