// The icon menu: item size, drawing of icons, text and states, and keyboard use.

#include "ui/IconMenu.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>

namespace {

// Menu items are checked in two ways: painted into an off-screen image whose pixels are then read,
// and in a real popped-up menu driven by keys. Draw renders one item through DrawItem, and
// LeftmostOf and HasNear search the result, exactly for flat icons and with a tolerance for text.
// The subclass makes the protected initStyleOption callable, so a test can see which icon an item
// is given without painting it. Expected colours are taken from the palette, so the checks do not
// depend on one desktop look.
class ProbeMenu : public CIconMenu
{
public:
    using CIconMenu::CIconMenu;
    using CIconMenu::initStyleOption;
};

// One flat colour lets a test find the icon by exact pixel match, and each call makes an icon with
// a cacheKey of its own.
QIcon Solid(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Draws one item on a 200 x 24 image.
QImage Draw(const CIconMenu& menu, QStyleOptionMenuItem option)
{
    QImage image(200, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The option is a by-value copy, so setting the rectangle here leaves the caller's option free
    // for the next drawing.
    option.rect = image.rect();
    QPainter painter(&image);
    menu.DrawItem(painter, option);
    return image;
}

// The leftmost column with a pixel of the colour; -1 if none.
int LeftmostOf(const QImage& image, QColor colour)
{
    // Columns are the outer loop, so the first hit is the leftmost one whatever its row.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) == colour) {
                return x;
            }
        }
    }
    return -1;
}

// Whether any pixel is close to the colour (text is antialiased).
bool HasNear(const QImage& image, QColor colour, int from = 0)
{
    for (int x = from; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The three channel differences are added up and must stay below 30. Against black,
            // (9, 9, 9) gives 27 and matches, while (10, 10, 10) gives 30 and does not. Alpha is
            // not compared.
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                    qAbs(c.blue() - colour.blue()) <
                30) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class IconMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void measuresByCharactersAndIcon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("iconSize");
        QTest::newRow("menu item") << QStringLiteral("Send Message") << QSize(16, 16);
        QTest::newRow("tall icon") << QStringLiteral("Remove Group") << QSize(20, 40);
        QTest::newRow("mnemonic") << QStringLiteral("&Logoff") << QSize(16, 16);
        QTest::newRow("empty") << QString() << QSize(16, 16);
    }
    void measuresByCharactersAndIcon()
    {
        QFETCH(QString, text);
        QFETCH(QSize, iconSize);
        CIconMenu menu;
        menu.SetIconSize(iconSize.width(), iconSize.height());
        QStyleOptionMenuItem option;
        option.text = text;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        const QSize size = menu.MeasureItem(option);
        const QFontMetrics metrics(menu.font());
        // The ampersand marks the mnemonic and takes no room of its own, so "&Logoff" is measured
        // as 6 characters.
        const QString plain = QString(text).remove(QLatin1Char('&'));
        // Two lower bounds hold together: the character count times the average width, and the
        // real advance of the text. "Send Message" with a 16 pixel icon needs at least 12 average
        // characters plus 26 pixels; the empty text still needs the 26.
        QVERIFY(size.width() >=
                int(plain.size()) * metrics.averageCharWidth() + iconSize.width() + 10);
        QVERIFY(size.width() >= metrics.horizontalAdvance(plain) + iconSize.width() + 10);
        // The taller of the two decides: with the 20 x 40 icon the item is 40 high as long as
        // MenuHeight() is below 40.
        QCOMPARE(size.height(), qMax(menu.MenuHeight() + 1, iconSize.height()));
    }

    void textStartsAfterTheIconPlaceEvenWithoutIcons()
    {
        CIconMenu menu;
        QStyleOptionMenuItem option;
        option.text = QStringLiteral("WWWW");
        option.state = QStyle::State_Enabled;
        option.palette.setColor(QPalette::Window, Qt::white);
        const QImage plain = Draw(menu, option);
        // The corner lies inside the icon place, so its colour is the one the whole strip, icon
        // width plus 4 pixels, has to show when there is no icon.
        const QColor background = plain.pixelColor(0, 0);
        for (int x = 0; x < menu.IconSize().width() + 4; ++x) {
            for (int y = 0; y < plain.height(); ++y) {
                QCOMPARE(plain.pixelColor(x, y), background);
            }
        }
        QVERIFY(HasNear(plain, menu.palette().color(QPalette::WindowText),
                        menu.IconSize().width() + 4));

        option.icon = Solid(Qt::magenta);
        const QImage withIcon = Draw(menu, option);
        // The picture begins in the very first column: no margin is kept to its left.
        QCOMPARE(LeftmostOf(withIcon, Qt::magenta), 0);
    }

    void selectedAndDisabledItemsUseTheirColours()
    {
        CIconMenu menu;
        QStyleOptionMenuItem option;
        option.text = QStringLiteral("WWWW");
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        const QPalette colours = QApplication::palette(&menu);
        const QImage selected = Draw(menu, option);
        // Sampled halfway across the 200 x 24 image, expected to lie beyond the four letters, so
        // that the fill is read and not a glyph.
        QCOMPARE(selected.pixelColor(100, 12), colours.color(QPalette::Highlight));
        QVERIFY(HasNear(selected, colours.color(QPalette::HighlightedText), 20));

        // Without State_Enabled the item counts as disabled, and its text takes the palette's
        // disabled group.
        option.state = QStyle::State_None;
        const QImage disabled = Draw(menu, option);
        QVERIFY(HasNear(disabled, colours.color(QPalette::Disabled, QPalette::WindowText), 20));
    }

    void selectedItemShowsItsSelectedIcon()
    {
        ProbeMenu menu;
        const QIcon normal = Solid(Qt::red);
        const QIcon selected = Solid(Qt::blue);
        QAction* both = menu.AddItem(QStringLiteral("Both"), normal, selected);
        QAction* normalOnly = menu.AddItem(QStringLiteral("Normal only"), normal);
        menu.AddItem(QStringLiteral("None"), IconId::None, IconId::None);

        QStyleOptionMenuItem option;
        menu.initStyleOption(&option, both);
        // Equal cache keys show that the very icon given to AddItem was passed on, not merely one
        // that looks the same.
        QCOMPARE(option.icon.cacheKey(), normal.cacheKey());
        menu.popup(QPoint(0, 0));
        menu.setActiveAction(both);
        // The option has to be filled again after the active action changes, since it is only a
        // snapshot of the item at the time of the call.
        menu.initStyleOption(&option, both);
        QCOMPARE(option.icon.cacheKey(), selected.cacheKey());
        menu.setActiveAction(normalOnly);
        menu.initStyleOption(&option, normalOnly);
        // An active item that was given no selected icon keeps its normal one.
        QCOMPARE(option.icon.cacheKey(), normal.cacheKey());
        menu.initStyleOption(&option, menu.actions().at(2));
        QVERIFY(option.icon.isNull());
        menu.hide();
    }

    void keyboardReachesEnabledItems()
    {
        CIconMenu menu;
        QAction* send = menu.AddItem(QStringLiteral("Send Message"), IconId::MenuSendMessage);
        QAction* file = menu.AddItem(QStringLiteral("Send File"), IconId::MenuSendFile);
        file->setEnabled(false);
        menu.addSeparator();
        QAction* popups = menu.AddItem(QStringLiteral("Popup &Messages"));
        popups->setCheckable(true);
        popups->setChecked(true);
        QAction* info = menu.AddItem(QStringLiteral("View Info"), IconId::MenuViewInfo);

        QSignalSpy triggered(&menu, &QMenu::triggered);
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(menu.activeAction(), send);
        QTest::keyClick(&menu, Qt::Key_Down); // the disabled item and the separator are passed over
        QCOMPARE(menu.activeAction(), popups);
        QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(menu.activeAction(), info);
        QTest::keyClick(&menu, Qt::Key_Up);
        // Up has moved back from the last item to the checkable one. Return triggers it, which
        // flips its check mark and closes the menu, so the menu is popped up again below.
        QTest::keyClick(&menu, Qt::Key_Return);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).value<QAction*>(), popups);
        QVERIFY(!popups->isChecked());

        // The mnemonic works too.
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // M comes from "Popup &Messages" and needs no modifier while the menu is open. This second
        // trigger sets the check mark again.
        QTest::keyClick(&menu, Qt::Key_M);
        QCOMPARE(triggered.count(), 2);
        QVERIFY(popups->isChecked());
    }

    void itemsGetTheirMeasuredSize()
    {
        CIconMenu menu;
        QAction* item =
            menu.AddItem(QStringLiteral("Message Entire Group"), IconId::MenuMessageGroup);
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QStyleOptionMenuItem option;
        option.text = item->text();
        QCOMPARE(menu.actionGeometry(item).height(), menu.MeasureItem(option).height());
        // The height must match exactly, but the width is only a lower bound because a menu may
        // stretch its items to a common column width.
        QVERIFY(menu.actionGeometry(item).width() >= menu.MeasureItem(option).width());
        menu.hide();
    }
};

QTEST_MAIN(IconMenuTest)
#include "IconMenuTest.moc"
