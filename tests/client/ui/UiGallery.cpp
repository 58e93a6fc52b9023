// Draws the toolkit's controls and every picture into one PNG, to look at them:
//   ui_gallery <gallery.png> [<folder for the program icon PNGs>]

#include "ui/IconButton.h"
#include "ui/IconMenu.h"
#include "ui/IconStore.h"
#include "ui/IconTextButton.h"
#include "ui/ImageButton.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A picture and the caption shown under it. The text is borrowed, so it has to outlive the grid's
// construction; the string literals used below do.
struct Named
{
    IconId id;
    const char* name;
};

// The button must already be shown for the move to reach it.
void Hover(QWidget* button)
{
    QTest::mouseMove(button, button->rect().center());
}

// Hovers first so that the button is pressed with the pointer on it, as in real use. The mouse
// button stays down on return, and the caller has to release it.
void Press(QWidget* button)
{
    Hover(button);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
}

// Small grey text. The label has no parent yet; the layout it is added to gives it one, and with
// it an owner.
QLabel* Caption(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #555"));
    return label;
}

// Gives each picture two grid rows, one for the image and one for its name. The columns must be
// greater than zero, as they divide the index. The returned widget has no parent until the caller
// adds it to a layout.
QWidget* PictureGrid(const std::vector<Named>& pictures, int size, int columns)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(2);
    int i = 0;
    for (const Named& picture : pictures) {
        auto* image = new QLabel;
        image->setPixmap(CIconStore::Pixmap(picture.id, QSize(size, size)));
        image->setAlignment(Qt::AlignCenter);
        // With 10 columns, picture 13 goes to grid row (13 / 10) * 2 = 2 and column 13 % 10 = 3,
        // and its name to row 3 below it.
        layout->addWidget(image, (i / columns) * 2, i % columns);
        auto* name = Caption(QString::fromLatin1(picture.name));
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name, (i / columns) * 2 + 1, i % columns);
        ++i;
    }
    return grid;
}

void WriteProgramIcons(const QString& folder)
{
    // Creates missing parent folders as well, and does nothing if the folder is already there.
    QDir().mkpath(folder);
    // One file per size, with the size in its name. Each is requested at its own size from the
    // store rather than scaled here from a single picture.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        CIconStore::Pixmap(IconId::Application, QSize(size, size))
            .save(QDir(folder).filePath(QStringLiteral("quorvantis-%1.png").arg(size)));
    }
}

} // namespace

// Returns 0 when the gallery was saved, 1 when saving failed and 2 when no output path was given.
int main(int argc, char** argv)
{
    // Must exist before any widget or pixmap. It also removes the options Qt itself understands
    // from argc and argv, so the checks below count only the program's own arguments.
    QApplication app(argc, argv);
    // Set before the first picture is requested, so it holds for everything drawn below, the
    // program icons included.
    CIconStore::SetUseTheme(false);
    if (argc < 2) {
        return 2;
    }
    // The icon folder is optional, and its files are written independently of the gallery page.
    if (argc > 2) {
        WriteProgramIcons(QString::fromLocal8Bit(argv[2]));
    }

    // Declared after the application and so destroyed before it. The widgets placed in its layouts
    // become its children and are deleted with it.
    QWidget page;
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);

    // Buttons in their three looks; each look is drawn on its own, as only one button at a
    // time can be under the pointer.
    auto* buttons = new QGridLayout;
    // Row 0 holds the headings and column 0 the row names, so the shots start at row 1, column 1.
    buttons->addWidget(Caption(QStringLiteral("normal")), 0, 1);
    buttons->addWidget(Caption(QStringLiteral("mouse over")), 0, 2);
    buttons->addWidget(Caption(QStringLiteral("pressed")), 0, 3);
    // In the same order as the branches below. A new kind of button needs a name here, a branch
    // and a higher loop limit.
    const char* const rowNames[] = {"CIconButton", "CIconButton (icon left)", "CIconTextButton",
                                    "CImageButton (zirv)", "CIconButton (format)"};
    for (int row = 0; row < 5; ++row) {
        buttons->addWidget(Caption(QString::fromLatin1(rowNames[row])), row + 1, 0);
        // 0 is normal, 1 hovered and 2 pressed, matching the headings in columns 1 to 3.
        for (int state = 0; state < 3; ++state) {
            // A fresh button for each shot, destroyed at the end of the pass, so no hover or press
            // carries over to the next. The base type lets one variable hold all the classes,
            // which is why each branch finishes its class-specific setup before moving the button
            // in.
            std::unique_ptr<QWidget> button;
            if (row == 0) {
                auto b = std::make_unique<CIconButton>(QStringLiteral("Conference"));
                b->SetIcons(IconId::Conference, IconId::ConferenceOver);
                b->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
                b->setFixedSize(110, 20);
                button = std::move(b);
            } else if (row == 1) {
                auto b = std::make_unique<CIconButton>(QStringLiteral("Join / Create"));
                // The same picture for both states, so hovering cannot change the icon in this
                // row.
                b->SetIcons(IconId::JoinConference, IconId::JoinConference);
                b->SetIconLeft(true);
                b->setFixedSize(120, 24);
                button = std::move(b);
            } else if (row == 2) {
                auto b = std::make_unique<CIconTextButton>(QStringLiteral("Reply"));
                b->SetIcons(IconId::Reply, IconId::ReplyOver, 16, 16);
                b->SetLayoutMode(CIconTextButton::LayoutIconLeft);
                b->setFixedSize(80, 24);
                button = std::move(b);
            } else if (row == 3) {
                auto b = std::make_unique<CImageButton>(QStringLiteral("ZIRV"));
                b->SetImages(QStringLiteral("nzirv"), QStringLiteral("dzirv"),
                             QStringLiteral("ozirv"), 32, 32);
                b->setFixedSize(32, 32);
                button = std::move(b);
            } else {
                // No caption, so this row shows a button that carries only its icon.
                auto b = std::make_unique<CIconButton>();
                b->SetIcons(IconId::BoldOff, IconId::BoldOver);
                b->setFixedSize(24, 24);
                button = std::move(b);
            }
            // Without a parent, the button opens as a window of its own, which it needs before it
            // can take mouse events.
            button->show();
            if (state == 1) {
                Hover(button.get());
            } else if (state == 2) {
                Press(button.get());
            }
            auto* shot = new QLabel;
            // Copies the current look into a pixmap, since the button itself does not outlive this
            // pass.
            shot->setPixmap(button->grab());
            buttons->addWidget(shot, row + 1, state + 1);
            // Released only after the shot, as releasing earlier would lose the pressed look.
            // Leaving it out would keep the left button down for the next button drawn.
            if (state == 2) {
                QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
            }
        }
    }
    // Adding the layout to the page's column also makes the widgets inside it children of the
    // page.
    column->addLayout(buttons);

    // An icon menu, drawn with its second item selected.
    CIconMenu menu;
    menu.AddItem(QStringLiteral("Send Message"), IconId::MenuSendMessage);
    menu.AddItem(QStringLiteral("Send File"), IconId::MenuSendFile);
    menu.AddItem(QStringLiteral("Send Email"), IconId::MenuSendEmail);
    menu.addSeparator();
    // AddItem returns the new action, used here to show how a disabled item with an icon is drawn.
    menu.AddItem(QStringLiteral("View Log"), IconId::MenuViewLog)->setEnabled(false);
    menu.AddItem(QStringLiteral("View Info"), IconId::MenuViewInfo);
    menu.addSeparator();
    menu.AddItem(QStringLiteral("Update Nickname"), IconId::MenuUpdateNickname);
    menu.AddItem(QStringLiteral("Block User"), IconId::MenuBlock);
    menu.AddItem(QStringLiteral("Remove User"), IconId::MenuRemoveUser);
    menu.addSeparator();
    menu.AddItem(QStringLiteral("Conference"), IconId::MenuConference);
    // Added without an icon and then ticked, to show the check mark. It has to be checkable first,
    // or setChecked would do nothing.
    QAction* popups = menu.AddItem(QStringLiteral("Popup Messages"));
    popups->setCheckable(true);
    popups->setChecked(true);
    menu.AddItem(QStringLiteral("No icon at all"));

    CIconMenu groupMenu;
    groupMenu.AddItem(QStringLiteral("Send Group"), IconId::MenuSendGroup);
    groupMenu.AddItem(QStringLiteral("Message Entire Group"), IconId::MenuMessageGroup);
    groupMenu.AddItem(QStringLiteral("Group Conference"), IconId::MenuGroupConference);
    groupMenu.addSeparator();
    groupMenu.AddItem(QStringLiteral("Remove Group"), IconId::MenuRemoveGroup);

    // The two labels take their places now but stay empty until the menus have been opened and
    // grabbed further down.
    auto* menus = new QHBoxLayout;
    auto* menuShot = new QLabel;
    auto* groupShot = new QLabel;
    menus->addWidget(menuShot);
    menus->addWidget(groupShot);
    // Takes up the spare width, so the two shots stay together at the left.
    menus->addStretch();
    column->addLayout(menus);

    column->addWidget(Caption(QStringLiteral("Pictures (16 px)")));
    // Forty pictures in ten columns make four rows of images, each with its names beneath.
    column->addWidget(PictureGrid({{IconId::StatusOnline, "online"},
                                   {IconId::StatusAway, "away"},
                                   {IconId::StatusOffline, "offline"},
                                   {IconId::StatusBlocked, "blocked"},
                                   {IconId::IndicatorUnread, "unread"},
                                   {IconId::IndicatorPending, "pending"},
                                   {IconId::IndicatorAttention, "attention"},
                                   {IconId::IndicatorTyping, "typing"},
                                   {IconId::GroupExpanded, "expanded"},
                                   {IconId::GroupCollapsed, "collapsed"},
                                   {IconId::LogRead, "read"},
                                   {IconId::LogUndelivered, "undelivered"},
                                   {IconId::LogDelivered, "delivered"},
                                   {IconId::LogNew, "new"},
                                   {IconId::Member, "member"},
                                   {IconId::MemberTyping, "typing"},
                                   {IconId::Administrator, "admin"},
                                   {IconId::AdministratorTyping, "admin typing"},
                                   {IconId::MemberInvited, "invited"},
                                   {IconId::FolderClosed, "folder"},
                                   {IconId::FolderOpen, "open"},
                                   {IconId::Person, "person"},
                                   {IconId::SoundOn, "sound"},
                                   {IconId::SoundOff, "muted"},
                                   {IconId::Reply, "reply"},
                                   {IconId::Forward, "forward"},
                                   {IconId::Close, "close"},
                                   {IconId::Cancel, "cancel"},
                                   {IconId::Add, "add"},
                                   {IconId::Block, "block"},
                                   {IconId::Find, "find"},
                                   {IconId::Conference, "conf"},
                                   {IconId::AwayPresent, "present"},
                                   {IconId::AwayAway, "away"},
                                   {IconId::BoldOn, "bold on"},
                                   {IconId::ItalicOff, "italic"},
                                   {IconId::ItalicOn, "italic on"},
                                   {IconId::UnderlineOff, "underline"},
                                   {IconId::UnderlineOn, "underl. on"},
                                   {IconId::JoinConference, "join"}},
                                  16, 10));

    column->addWidget(Caption(QStringLiteral("Notification area (22 px) and the program icon")));
    auto* large = new QHBoxLayout;
    // Six pictures in six columns, so they form a single row.
    large->addWidget(PictureGrid({{IconId::TrayOffline, "offline"},
                                  {IconId::TrayOnline, "online"},
                                  {IconId::TrayAway, "away"},
                                  {IconId::TrayMessage, "message"},
                                  {IconId::TrayInvitation, "invitation"},
                                  {IconId::TrayFileOffer, "file offer"}},
                                 22, 6));
    // The program icon at three sizes side by side, after the notification pictures.
    for (int size : {16, 32, 64}) {
        auto* image = new QLabel;
        image->setPixmap(CIconStore::Pixmap(IconId::Application, QSize(size, size)));
        large->addWidget(image);
    }
    large->addStretch();
    column->addLayout(large);

    // Pictures of the conference members, recoloured as the people list does.
    auto* recoloured = new QHBoxLayout;
    recoloured->addWidget(Caption(QStringLiteral("member colours")));
    // Each colour adds a pair: the member picture and the administrator picture.
    for (QColor colour : {QColor(Qt::darkBlue), QColor(Qt::darkMagenta), QColor(0, 128, 128),
                          QColor(200, 100, 0)}) {
        auto* member = new QLabel;
        // The calls differ in their second argument, pure red for the member and pure green for
        // the administrator; the third is the colour of this pass.
        member->setPixmap(CIconStore::Recoloured(IconId::Member, QColor(255, 0, 0), colour));
        recoloured->addWidget(member);
        auto* admin = new QLabel;
        admin->setPixmap(CIconStore::Recoloured(IconId::Administrator, QColor(0, 255, 0), colour));
        recoloured->addWidget(admin);
    }
    recoloured->addStretch();
    column->addLayout(recoloured);

    page.show();
    // popup returns at once, unlike exec, so the program can go on to select an item and take the
    // picture.
    menu.popup(QPoint(0, 0));
    // Index 1 is "Send File". Separators are actions too and count in this list, but the first one
    // comes later, at index 3.
    menu.setActiveAction(menu.actions().at(1));
    // Opened further right, away from the first menu.
    groupMenu.popup(QPoint(300, 0));
    // Both shots are taken while the menus are open, and the selected item is still highlighted;
    // only then are they hidden.
    menuShot->setPixmap(menu.grab());
    groupShot->setPixmap(groupMenu.grab());
    menu.hide();
    groupMenu.hide();
    // Has to follow the menu shots: the labels were empty until then, and the page would otherwise
    // be sized without them.
    page.adjustSize();
    // Qt picks the file format from the extension of the given path. The result of the save
    // becomes the exit code.
    return page.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
