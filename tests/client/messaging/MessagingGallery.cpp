// Draws the composer, a message window and a log window offscreen into PNG files for the
// project's documentation: messaging_gallery <folder>.

#include "SessionFixture.h"

#include "messaging/widgets/LogDlg.h"
#include "messaging/widgets/MessageDlg.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "core/BrowserLauncher.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

namespace {

// Draws the widget into a pixmap with grab() and lets the suffix of the path, here .png, choose
// the image format. The result is both printed and returned, so the caller can carry on after a
// failure and still report it.
bool Save(QWidget& window, const QString& path)
{
    const bool ok = window.grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// Takes the sender before the addressee, while AddHeader wants the addressee first, so the two are
// swapped on the way. The personal message and the quote stay empty.
std::unique_ptr<Packet> Body(const QString& id, const QString& text, const QString& from,
                             const QString& to)
{
    auto body = MessageBody{id, QString(), text, QString()}.MakePacket();
    body->AddHeader(to, QStringLiteral("MESSAGE"), from);
    return body;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to "docs" under the current directory. Nothing here
    // creates the folder: if it is missing, the saves fail and the program returns 1.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    const QString ann = QStringLiteral("ann@example.com");
    const QString bob = QStringLiteral("bob@example.com");

    SessionHarness h;
    for (const auto& [email, nick] : {std::pair{"bob@example.com", "Bob"},
                                      {"carol@example.com", "Carol"},
                                      {"dave@example.com", "Dave"},
                                      {"erin@example.com", "Erin"}}) {
        h.m_contacts.AddGroup(QStringLiteral("Friends"), true);
        h.m_contacts.AddContact(QStringLiteral("Friends"), QLatin1String(email),
                                QLatin1String(nick));
    }
    RecordingBrowser browser;
    // The controller takes the windows by name, so they are built first, and Attach then hands
    // them the controller. Reverse destruction order takes the controller down before the windows.
    CMessagingWindows windows({*h.m_pSettings, browser});
    CMessagingController controller(
        {h.Session(), h.m_contacts, h.m_ui, windows, h.m_sounds, *h.m_pSettings});
    windows.Attach(controller, h.Session());
    bool ok = true;

    CSendMessageDlg* composer = windows.OpenComposer(
        QStringLiteral("Lunch at noon? The new place on Main Street has a terrace."),
        MakeReplyQuote(QStringLiteral("Are you free on Friday?")),
        {{bob, QStringLiteral("Bob")},
         {QStringLiteral("carol@example.com"), QStringLiteral("Carol")}});
    // &= runs Save even when an earlier picture failed, which && would skip.
    ok &= Save(*composer, out.filePath(QStringLiteral("composer.png")));

    const MessageWindowData data = controller.WindowData(
        bob,
        {QStringLiteral("1"), QStringLiteral("Out sailing this weekend"),
         QStringLiteral("Sure! Friday works.\nThe menu is at "
                        "http://www.example.org/menu and the map at "
                        "www.example.org/map."),
         MakeReplyQuote(QStringLiteral("Lunch at noon?"))},
        QDateTime(QDate(2026, 12, 18), QTime(12, 5)), 0, true);
    auto* message = new CMessageDlg(windows, data);
    message->ShowPlaced();
    ok &= Save(*message, out.filePath(QStringLiteral("message-window.png")));

    // The callback holds the windows by reference and is kept with the log, so the log must not
    // outlive them; logWindow, declared later, is destroyed first.
    auto log = std::make_unique<CLogController>(
        QStringLiteral("ALL"), QString(), ann, windows.Controller().LogHostForTools(),
        [&](const CMessageRecord& r) {
            return r.IsReceived() ? windows.Controller().SenderDisplay(r.m_strFrom)
                                  : QStringLiteral("Annie");
        });
    const QDateTime t(QDate(2026, 12, 18), QTime(9, 0));
    const struct
    {
        const char* id;
        const char* text;
        bool bSent;
        int nState;
        int nMinutes;
    } rows[] = {
        {"1", "Are you free on Friday?", true, 2, 0},
        {"2", "Sure! Friday works.", false, 1, 5},
        {"3", "Great, see you at noon.", true, 1, 9},
        {"4", "Bring the photos from the trip.", false, 0, 14},
        {"5", "Will do - and the map.", true, 0, 20},
    };
    // bSent sets the direction twice, in the body's header and in the record, and both must agree.
    // Row 2 is received: from bob to ann, at 9:00 plus 5 minutes, 09:05.
    for (const auto& row : rows) {
        const QString id = QLatin1String(row.id);
        const QString text = QLatin1String(row.text);
        auto body = row.bSent ? Body(id, text, ann, bob) : Body(id, text, bob, ann);
        log->AddRecord(
            std::make_unique<CMessageRecord>(ann, row.bSent ? bob : ann, row.bSent ? ann : bob,
                                             t.addSecs(60 * row.nMinutes), row.nState, *body));
    }
    // The records go in before this line because the move leaves log null.
    CLogDlg logWindow(windows, std::move(log));
    logWindow.resize(560, 300);
    ok &= Save(logWindow, out.filePath(QStringLiteral("log-window.png")));
    return ok ? 0 : 1;
}
