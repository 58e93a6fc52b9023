// Draws the contact list pane, a row menu and the user information window offscreen into the
// pictures under docs/:
//   cmake --build build --target contactlist_gallery
//   QT_QPA_PLATFORM=offscreen build/bin/contactlist_gallery docs

#include "ContactFixtures.h"

#include "contacts/widgets/ContactListCtrl.h"
#include "contacts/widgets/UserInfoDlg.h"
#include "ui/IconMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A flash timer with no clock behind it: Start and Stop only flip a flag, and a tick happens when
// main calls m_fnTick. The flash phase in the picture therefore depends on the calls made, not on
// elapsed time.
class ManualFlash final : public IFlashTimer
{
public:
    void Start(int) override { m_bActive = true; }
    void Stop() override { m_bActive = false; }
    bool IsActive() const override { return m_bActive; }
    void SetCallback(std::function<void()> tick) override { m_fnTick = std::move(tick); }
    bool m_bActive = false;
    std::function<void()> m_fnTick;
};

// Groups come before their contacts, and people are put online before they get a status. Each
// status goes to a different person, so one picture shows them side by side.
void Fill(CContactList& list)
{
    list.SetState(2);
    list.AddGroup("Family", true);
    list.AddGroup("Friends", true);
    list.AddGroup("Work", true);
    list.AddGroup("Book club", false);
    const auto add = [&list](const char* group, const char* email, const char* nick) {
        list.AddContact(group, email, nick);
    };
    add("Family", "mum@example.com", "Mum");
    add("Family", "leo@example.com", "Leo");
    add("Family", "zoe@example.com", "Zoe");
    add("Friends", "ann@example.com", "Ann");
    add("Friends", "bob@example.com", "Bob");
    add("Friends", "cat@example.com", "Cat");
    add("Friends", "dan@example.com", "Dan");
    add("Friends", "eve@example.com", "Eve");
    add("Work", "fay@example.com", "Fay (design)");
    add("Work", "gus@example.com", "Gus");
    add("Work", "me@example.com", "Me");
    add("Book club", "hal@example.com", "Hal");
    // Lives until Fill returns, so it spans every status change below and is gone before main uses
    // the list again.
    CContactList::UpdateBatch batch(list);
    for (const char* online :
         {"mum@example.com", "leo@example.com", "ann@example.com", "bob@example.com",
          "cat@example.com", "fay@example.com", "me@example.com"})
        list.SetContactOnline(online, false);
    list.SetAway("bob@example.com", "at lunch");
    list.BlockContact("cat@example.com", false);
    list.TypingStarted("ann@example.com");
    list.MessagePending("leo@example.com", "m1");
    // Two messages with different ids for Fay against one for Mum, so the picture has a row with
    // several and a row with one.
    list.MessageReceived("fay@example.com", "m2");
    list.MessageReceived("fay@example.com", "m3");
    list.MessageReceived("mum@example.com", "m4");
}

// qFatal ends the program, so after a failed write no later picture is drawn and main never
// reaches its return 0.
void Save(const QImage& image, const QString& path)
{
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before argv is read because QApplication takes out the options it knows, such as
    // -platform, and moves the rest down.
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    // QImage::save does not create folders, so the target has to exist first.
    QDir().mkpath(out);

    auto flash = std::make_unique<ManualFlash>();
    // Taken before the move below, which leaves flash empty. The list owns the timer from then on,
    // so this pointer is good only while the list lives.
    ManualFlash* timer = flash.get();
    CContactList list(std::move(flash));
    RecordingSession session;
    RecordingCommandUi ui;
    RecordingHooks hooks;
    Fill(list);
    list.SetFlashing("zoe@example.com", true);
    timer->m_fnTick(); // the lit phase

    CContactListCtrl pane(&list, &session, &ui);
    pane.SetCommandHooks(hooks.Make());
    pane.SetButtonHooks([] {}, [] {}, [] {});
    pane.resize(230, 480);
    pane.show();
    // Lets the show and layout events run, so that the row rectangle asked for next is that of the
    // laid-out pane.
    QCoreApplication::processEvents();
    // The pointer resting on Fay's row: hover colour.
    const QRect row = pane.RowRect(list.EntriesOf("fay@example.com").first());
    QMouseEvent move(QEvent::MouseMove, QPointF(row.x() + 40, row.center().y()),
                     pane.mapToGlobal(QPointF(row.x() + 40, row.center().y())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent runs the handler before it returns, so the hover is in place for the grab, and the
    // event may live on the stack.
    QApplication::sendEvent(&pane, &move);
    Save(pane.grab().toImage(), out + "/contact-list.png");

    // A row menu, drawn beside the pane as it opens at the pointer.
    CIconMenu* menu = pane.RowMenuWidget(RowMenu::Online);
    // Separators carry no command; their empty data would turn into 0 and be taken for a
    // RowCommand.
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            a->setEnabled(
                pane.Commands().IsRowItemEnabled(RowMenu::Online, RowCommand(a->data().toInt())));
    }
    // popup returns at once, where exec would wait for a choice that nobody makes here.
    menu->popup(pane.mapToGlobal(QPoint(80, 60)));
    QCoreApplication::processEvents();
    const QImage list1 = pane.grab().toImage();
    const QImage menuImage = menu->grab().toImage();
    menu->hide();
    // Wide and high enough for the pane at 0,0 and the menu at 80,60. With a pane 230 wide and a
    // menu 200 wide: max(230, 280) + 10 = 290.
    QImage both(std::max(list1.width(), 80 + menuImage.width()) + 10,
                std::max(list1.height(), menuImage.height() + 60), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the pane and menu do not cover all of them.
    both.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&both);
        p.drawImage(0, 0, list1);
        p.drawImage(80, 60, menuImage);
        // The pop-up's own frame comes from the window system; draw one in its place.
        p.setPen(QColor(120, 120, 120));
        // Moves the top left corner out by one pixel; drawRect itself reaches one pixel past the
        // right and bottom, so the line runs just outside the menu on all four sides.
        p.drawRect(QRect(QPoint(80, 60), menuImage.size()).adjusted(-1, -1, 0, 0));
    }
    Save(both, out + "/contact-list-menu.png");

    CUserProfile profile;
    profile.m_strEmail = "ann@example.com";
    profile.m_strNickname = "Ann";
    profile.m_strFirstName = "Ann";
    profile.m_strLastName = "Martin";
    profile.m_strGender = "Female";
    profile.m_nAge = 34;
    profile.m_strCity = "Lyon";
    profile.m_strCountry = "France";
    profile.m_strCompany = "Example Ltd";
    profile.m_strHomePage = "www.example.com/ann";
    profile.m_strIpAddress = "192.0.2.7";
    profile.m_strComment = "Happy to chat about books.";
    profile.m_bOnline = true;
    profile.m_bAway = true;
    profile.m_strAwayMessage = "At lunch, back at two.";
    profile.m_strDate = "12 18 2026 14 30 00";
    CUserInfoDlg info("ann@example.com", "Ann", UserInfoServices{});
    info.Fill(profile);
    // After Fill, so that the window is sized for the texts it now holds.
    info.adjustSize();
    Save(info.grab().toImage(), out + "/user-info.png");
    return 0;
}
