// On a screen of pixel ratio 2 (QT_SCALE_FACTOR=2, set before the application starts) the
// client's pictures are rendered for the device pixels they cover: what the contact list and
// the owner-drawn buttons paint matches the picture rendered at 32 x 32, not the 16 x 16 one
// blown up, and the pictures handed to labels and lists carry the ratio.

#include "ContactFixtures.h"

#include "contacts/widgets/ContactListCtrl.h"
#include "ui/IconButton.h"
#include "ui/IconMenu.h"
#include "ui/IconStore.h"
#include "ui/IconTextButton.h"
#include "ui/ImageButton.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTest>

#include <memory>

namespace {

constexpr qreal kRatio = 2.0;

// The mean difference of the colour channels between a square of the image and the picture
// laid over the background.
double Distance(const QImage& image, const QPoint& at, const QImage& picture, const QColor& under)
{
    QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(under);
    {
        QPainter p(&expected);
        p.drawImage(0, 0, picture);
    }
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = image.pixel(at.x() + x, at.y() + y);
            const QRgb b = expected.pixel(x, y);
            sum +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    return sum / (3.0 * picture.width() * picture.height());
}

// The 16 x 16 picture at the logical point of the grabbed widget is the 32 x 32 rendering,
// and clearly not the 16 x 16 one scaled up (which shows the comparison can tell them apart).
bool IsSharp(const QImage& grabbed, const QPoint& logical, const QIcon& icon, const QColor& under)
{
    const QImage sharp = icon.pixmap(QSize(32, 32), 1.0).toImage();
    const QImage blown = icon.pixmap(QSize(16, 16), 1.0)
                             .toImage()
                             .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint at = logical * kRatio;
    const double toSharp = Distance(grabbed, at, sharp, under);
    const double toBlown = Distance(grabbed, at, blown, under);
    qInfo("distance to the sharp picture %.2f, to the blown-up one %.2f", toSharp, toBlown);
    return sharp.size() == QSize(32, 32) && toSharp < 2.0 && toBlown > 3 * toSharp + 1.0;
}

QImage Grab(QWidget& widget)
{
    const QPixmap pixmap = widget.grab();
    if (pixmap.devicePixelRatio() != kRatio)
        qFatal("the screen's pixel ratio is %g", pixmap.devicePixelRatio());
    return pixmap.toImage();
}

} // namespace

class HighDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(qApp->devicePixelRatio(), kRatio);
        // Away from every control, so nothing is drawn hovered.
        QCursor::setPos(1000, 1000);
    }

    void contactListPicturesAreSharp()
    {
        ContactWorld world;
        world.Group("Friends");
        world.Contact("Friends", "ann@example.com", "Ann", true);
        CContactCommands commands(world.m_list, world.m_session, world.m_ui, world.m_browser);
        CContactListCtrl pane(&world.m_list, &commands);
        pane.resize(240, 320);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QRect header =
            pane.GroupHeaderRect(world.m_list.FindGroup(QStringLiteral("Friends")));
        QVERIFY(IsSharp(Grab(pane), header.topLeft() + QPoint(2, 1),
                        CIconStore::Icon(IconId::GroupExpanded), pane.BackgroundColour()));
    }

    void ownerDrawnButtonPicturesAreSharp()
    {
        QWidget window;
        window.resize(200, 100);
        const QColor face = window.palette().color(QPalette::Window);
        // An icon button without a caption: its picture at the inset.
        auto* icon = new CIconButton(QString(), &window);
        icon->SetIcons(IconId::Find, IconId::FindOver);
        icon->setGeometry(10, 10, 2 * CIconButton::kInset + 16, 2 * CIconButton::kInset + 16);
        // An icon-and-text button with its icon at the left: 2 pixels in, centred.
        auto* iconText = new CIconTextButton(QString(), &window);
        iconText->SetIcons(IconId::Reply, IconId::ReplyOver, 16, 16);
        iconText->SetLayoutMode(CIconTextButton::LayoutIconLeft);
        iconText->setGeometry(60, 10, 20, 20);
        // An image button: its scalable picture over the whole button.
        auto* send = new CImageButton(QStringLiteral("Send"), &window);
        QVERIFY(send->SetImages(QStringLiteral("nzirv"), QStringLiteral("dzirv"),
                                QStringLiteral("ozirv"), 16, 16));
        send->setGeometry(100, 10, 16, 16);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = Grab(window);
        QVERIFY(IsSharp(image, QPoint(10 + CIconButton::kInset, 10 + CIconButton::kInset),
                        CIconStore::Icon(IconId::Find), face));
        QVERIFY(IsSharp(image, QPoint(62, 12), CIconStore::Icon(IconId::Reply), face));
        QVERIFY(IsSharp(image, QPoint(100, 10),
                        QIcon(CImageButton::ResolveImageFile(QStringLiteral("nzirv"))), face));
    }

    void menuItemPicturesAreSharp()
    {
        CIconMenu menu;
        QStyleOptionMenuItem option;
        option.rect = QRect(0, 0, 160, 24);
        option.text = QStringLiteral("Send Message");
        option.state = QStyle::State_Enabled;
        option.icon = CIconStore::Icon(IconId::MenuSendMessage);
        QImage image(option.rect.size() * kRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kRatio);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            menu.DrawItem(p, option);
        }
        QVERIFY(IsSharp(image, QPoint(0, 4), option.icon, menu.ItemLook(false, true).background));
    }

    // Labels and list rows show these pixmaps as they are: they must come at the ratio.
    void pixmapsCarryTheRatio()
    {
        const QPixmap application = CIconStore::Pixmap(IconId::Application, QSize(32, 32));
        QCOMPARE(application.devicePixelRatio(), kRatio);
        QCOMPARE(application.size(), QSize(64, 64));
        const QPixmap member =
            CIconStore::Recoloured(IconId::Member, QColor(255, 0, 0), QColor(0, 128, 255));
        QCOMPARE(member.devicePixelRatio(), kRatio);
        QCOMPARE(member.size(), QSize(32, 32));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HighDpiTest.moc"
