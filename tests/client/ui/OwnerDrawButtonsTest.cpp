// Hover, pressed and click behaviour of the owner-drawn buttons, and what each draws.

#include "ui/IconButton.h"
#include "ui/IconTextButton.h"
#include "ui/ImageButton.h"
#include "ui/OwnerDrawButtonAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using ButtonFactory = std::function<COwnerDrawButton*(QWidget*)>;
// Test tables keep their values in the meta-type system, so the factory type is declared to it
// before addColumn and QFETCH use it. Rows carry factories rather than buttons because a button
// needs its parent window, which exists only once the test function has called Make.
Q_DECLARE_METATYPE(ButtonFactory)

class OwnerDrawButtonsTest : public QObject
{
    Q_OBJECT

private:
    // A window with the button at (50, 50), 60 x 30, and room around it.
    struct Stage
    {
        // Owns the button too: the factory makes the button a child of this window, so destroying
        // the Stage deletes both. Being on the heap, the window keeps its address when the Stage
        // is returned, and the button's parent stays valid.
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        // Borrowed from the window; it must not be deleted here or used after the Stage is gone.
        COwnerDrawButton* button = nullptr;
        // Clear of the button, which covers x 50 to 109 and y 50 to 79 of the window.
        QPoint Outside() const { return QPoint(5, 5); } // in window coordinates
    };

    // The factory must parent its button to the widget it is given, or nothing would show or
    // delete it. On return the window is on screen and the button is not hovered, which the tests
    // rely on for their first checks.
    static Stage Make(const ButtonFactory& factory)
    {
        Stage stage;
        stage.window->resize(200, 150);
        stage.button = factory(stage.window.get());
        // Overrides whatever size the button would choose, so the tests can use fixed points: (30,
        // 15) is the middle and (59, 29) the last pixel.
        stage.button->setGeometry(50, 50, 60, 30);
        stage.window->show();
        // Failure ends the whole run through qFatal, because QVERIFY expands to a plain return and
        // cannot be used in a function that returns a Stage.
        if (!QTest::qWaitForWindowExposed(stage.window.get())) {
            qFatal("window not exposed");
        }
        // Start with the pointer away from the button, whatever the test before left.
        QTest::mouseMove(stage.window.get(), stage.Outside());
        // Hover may be cleared a little after the move, so this polls while events are processed
        // instead of checking once.
        if (!QTest::qWaitFor([&stage] { return !stage.button->IsHover(); })) {
            qFatal("button still hovered");
        }
        return stage;
    }

    // Renders the widget afresh on each call, so the colour follows the current state without
    // waiting for a paint event. The point is in widget coordinates and matches the image pixel at
    // a device pixel ratio of 1.
    static QRgb PixelAt(QWidget* widget, QPoint point)
    {
        return widget->grab().toImage().pixel(point);
    }

    // Called from the _data functions, which Qt Test runs before the test of the same name; that
    // test then runs once for each row added here.
    static void AddButtonKinds()
    {
        QTest::addColumn<ButtonFactory>("factory");
        // The lambda is wrapped explicitly because the stream operator stores the type it is
        // given; a bare lambda would not match the ButtonFactory column. The wrapper also turns
        // the returned pointer into the common base class.
        QTest::newRow("icon button") << ButtonFactory([](QWidget* parent) {
            auto* button = new CIconButton(QStringLiteral("Find"), parent);
            button->SetIcons(IconId::Find, IconId::FindOver);
            return button;
        });
        QTest::newRow("icon-and-text button") << ButtonFactory([](QWidget* parent) {
            auto* button = new CIconTextButton(QStringLiteral("Reply"), parent);
            button->SetIcons(IconId::Reply, IconId::ReplyOver, 16, 16);
            return button;
        });
        QTest::newRow("image button") << ButtonFactory([](QWidget* parent) {
            auto* button = new CImageButton(QStringLiteral("Send"), parent);
            // Bare names without folder or extension; imageNamesFallBackToTheClientsOwnPictures
            // covers how such a name is resolved.
            button->SetImages(QStringLiteral("nzirv"), QStringLiteral("dzirv"),
                              QStringLiteral("ozirv"), 32, 32);
            return button;
        });
    }

private slots:
    // Assistive tools read the caption and the state as drawn, and can press the button.
    void accessibleStateIsWhatIsDrawn_data() { AddButtonKinds(); }
    void accessibleStateIsWhatIsDrawn()
    {
        QFETCH(ButtonFactory, factory);
        // Has to come before the interface is asked for, since the query below must already find
        // the installed factory. It runs once per row, so it is called repeatedly in one process.
        COwnerDrawButtonAccessible::Install();
        Stage stage = Make(factory);
        // Qt keeps ownership of the interface. The same pointer is read after each change below,
        // so its answers have to follow the button rather than be fixed when it was made.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(stage.button);
        QVERIFY(dynamic_cast<COwnerDrawButtonAccessible*>(iface));
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), stage.button->text());
        QVERIFY(!iface->state().hotTracked && !iface->state().pressed);

        QTest::mouseMove(stage.button, QPoint(30, 15));
        QVERIFY(iface->state().hotTracked);
        QTest::mousePress(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(iface->state().pressed);
        QTest::mouseRelease(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(!iface->state().pressed);

        // Created after the mouse click above, so that click is not counted and the total of 1
        // comes from the press action alone.
        const QSignalSpy clicked(stage.button, &QPushButton::clicked);
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
        // A disabled button ignores the press action: the count stays at 1.
        stage.button->setEnabled(false);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);

        // A picture-only button is named by its tooltip; a checkable one says whether it is on.
        stage.button->setText(QString());
        // With the caption empty, the name falls back to the tooltip.
        stage.button->setToolTip(QStringLiteral("Send the message"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Send the message"));
        // An explicit accessible name takes precedence over the tooltip, which is then reported as
        // the description.
        stage.button->setAccessibleName(QStringLiteral("Send"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Send"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Send the message"));
        // The order matters: QAbstractButton ignores setChecked while the button is not checkable.
        stage.button->setCheckable(true);
        stage.button->setChecked(true);
        QVERIFY(iface->state().checkable && iface->state().checked);
    }

    void hoverFollowsThePointer_data() { AddButtonKinds(); }
    void hoverFollowsThePointer()
    {
        QFETCH(ButtonFactory, factory);
        Stage stage = Make(factory);
        QTest::mouseMove(stage.button, QPoint(30, 15));
        QVERIFY(stage.button->IsHover());
        QVERIFY(!stage.button->IsPressed());
        QTest::mouseMove(stage.window.get(), stage.Outside());
        // Entering is checked at once, but leaving is retried, since the button may learn of it
        // only after further events.
        QTRY_VERIFY(!stage.button->IsHover());
    }

    void leaveCheckCatchesAPointerThatLeftUnseen_data() { AddButtonKinds(); }
    void leaveCheckCatchesAPointerThatLeftUnseen()
    {
        QFETCH(ButtonFactory, factory);
        Stage stage = Make(factory);
        QTest::mouseMove(stage.button, QPoint(30, 15));
        QVERIFY(stage.button->IsHover());
        // The pointer jumps elsewhere in the same window: no move or leave reaches the button.
        QCursor::setPos(stage.window->mapToGlobal(stage.Outside()));
        // Only a check made by the button itself can clear the hover here. The macro passes as
        // soon as that happens and fails after two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!stage.button->IsHover(), 2000);
        QVERIFY(!stage.button->IsPressed());
    }

    void pressingAndDraggingOutClearsBoth_data() { AddButtonKinds(); }
    void pressingAndDraggingOutClearsBoth()
    {
        QFETCH(ButtonFactory, factory);
        Stage stage = Make(factory);
        QSignalSpy clicked(stage.button, &QAbstractButton::clicked);
        QTest::mouseMove(stage.button, QPoint(30, 15));
        QTest::mousePress(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(stage.button->IsHover());
        QVERIFY(stage.button->IsPressed());
        // The held mouse button keeps the moves going to this widget. Its (-30, -30) is (20, 20)
        // in the window: outside the button, yet still inside the window.
        QTest::mouseMove(stage.button, QPoint(-30, -30));
        QVERIFY(!stage.button->IsHover());
        QVERIFY(!stage.button->IsPressed());
        // A release outside the button cancels the click, hence the count of 0.
        QTest::mouseRelease(stage.button, Qt::LeftButton, {}, QPoint(-30, -30));
        QCOMPARE(clicked.count(), 0);
    }

    void clickAndKeyboardActivate_data() { AddButtonKinds(); }
    void clickAndKeyboardActivate()
    {
        QFETCH(ButtonFactory, factory);
        Stage stage = Make(factory);
        QSignalSpy clicked(stage.button, &QAbstractButton::clicked);
        QTest::mouseMove(stage.button, QPoint(30, 15));
        QTest::mousePress(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(stage.button->IsPressed());
        QTest::mouseRelease(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(!stage.button->IsPressed());
        // The pointer has not moved, so the release ends the pressed state but not the hover.
        QVERIFY(stage.button->IsHover());
        QCOMPARE(clicked.count(), 1);

        // Key events act on the focused widget, and hasFocus is true only while the window is
        // active.
        stage.button->setFocus();
        QVERIFY(stage.button->hasFocus());
        // Space holds the button down until the key is released, and only the release clicks,
        // taking the count from 1 to 2.
        QTest::keyPress(stage.button, Qt::Key_Space);
        QVERIFY(stage.button->IsPressed());
        QTest::keyRelease(stage.button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);
        QVERIFY(!stage.button->accessibleName().isEmpty() || !stage.button->text().isEmpty());
    }

    void disabledButtonDoesNotHover()
    {
        Stage stage =
            Make([](QWidget* parent) { return new CIconButton(QStringLiteral("Add"), parent); });
        // Disabled while the pointer is still outside, so this covers entering a disabled button,
        // not disabling a hovered one.
        stage.button->setEnabled(false);
        QTest::mouseMove(stage.button, QPoint(30, 15));
        QVERIFY(!stage.button->IsHover());
    }

    void iconButtonDrawsFrameAndPressedFill()
    {
        Stage stage = Make([](QWidget* parent) {
            auto* button = new CIconButton(QStringLiteral("Add"), parent);
            button->SetIcons(IconId::Add, IconId::AddOver);
            return button;
        });
        const QPoint inner(2, 15); // inside the frame, left of icon and caption
        // Taken before hovering, to show later that hovering changes the frame but leaves the
        // inside as it was.
        const QRgb before = PixelAt(stage.button, inner);
        QVERIFY(PixelAt(stage.button, QPoint(0, 0)) != CIconButton::kHoverFrame);

        QTest::mouseMove(stage.button, QPoint(30, 15));
        QCOMPARE(PixelAt(stage.button, QPoint(0, 0)), CIconButton::kHoverFrame);
        // The last pixel of a 60 x 30 button; with (0, 0) it shows that the frame reaches opposite
        // corners.
        QCOMPARE(PixelAt(stage.button, QPoint(59, 29)), CIconButton::kHoverFrame);
        QCOMPARE(PixelAt(stage.button, inner), before);

        QTest::mousePress(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        // Pressing changes the inside to the palette's dark colour, while the frame checked next
        // stays.
        QCOMPARE(PixelAt(stage.button, inner), stage.button->palette().color(QPalette::Dark).rgb());
        QCOMPARE(PixelAt(stage.button, QPoint(0, 0)), CIconButton::kHoverFrame);
        QTest::mouseRelease(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
    }

    void iconTextButtonFillsOnlyWhenPressed()
    {
        Stage stage = Make([](QWidget* parent) {
            auto* button = new CIconTextButton(QStringLiteral("Close"), parent);
            button->SetIcons(IconId::Close, IconId::CloseOver, 16, 16);
            button->SetLayoutMode(CIconTextButton::LayoutIconLeft);
            return button;
        });
        const QRgb dark = stage.button->palette().color(QPalette::Dark).rgb();
        QTest::mouseMove(stage.button, QPoint(30, 15));
        // Hovering alone must not fill the face; the same pixel is compared again after the press
        // and after the release.
        QVERIFY(PixelAt(stage.button, QPoint(1, 1)) != dark);
        QTest::mousePress(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QCOMPARE(PixelAt(stage.button, QPoint(1, 1)), dark);
        QTest::mouseRelease(stage.button, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(PixelAt(stage.button, QPoint(1, 1)) != dark);
    }

    void iconTextButtonPlacesItsIconByLayoutMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The bounds are for a 16 pixel icon in a button 100 wide: 2 from the left, or 100 - 16 -
        // 2 = 82 on the right. The centred rows accept 10 to 60, because the caption's width
        // depends on the font.
        QTest::newRow("1: icon at the left edge") << 1 << 2 << 2;
        QTest::newRow("2: icon at the right edge") << 2 << 82 << 82;
        QTest::newRow("0: centred with the caption") << 0 << 10 << 60;
        // A number with no layout of its own is handled like 0.
        QTest::newRow("7: centred too") << 7 << 10 << 60;
    }
    void iconTextButtonPlacesItsIconByLayoutMode()
    {
        QFETCH(int, mode);
        QFETCH(int, from);
        QFETCH(int, to);
        QPixmap solid(16, 16);
        // One flat colour allows exact pixel comparison, and the same picture serves both states,
        // so hovering could not alter the result.
        solid.fill(Qt::magenta);
        CIconTextButton button(QStringLiteral("Send"));
        button.SetIcons(QIcon(solid), QIcon(solid), 16, 16);
        button.SetLayoutMode(mode);
        button.resize(100, 24);
        const QImage image = button.grab().toImage();
        int left = -1;
        // Row 12 crosses the middle of a 24 pixel high button and so meets the icon. The loop
        // stops at the first match; without one, left stays -1 and fails the range check, as the
        // lowest bound is 2.
        for (int x = 0; x < image.width() && left < 0; ++x) {
            if (image.pixel(x, 12) == QColor(Qt::magenta).rgb()) {
                left = x;
            }
        }
        QVERIFY2(left >= from && left <= to, qPrintable(QString::number(left)));
        QCOMPARE(image.pixel(left, 4),
                 QColor(Qt::magenta).rgb()); // vertically centred: rows 4 to 19
        // (24 - 16) / 2 = 4 is the icon's first row, so the row above must not be magenta.
        QVERIFY(image.pixel(left, 3) != QColor(Qt::magenta).rgb());
    }

    void iconLeftCaptionStartsEighteenPixelsIn()
    {
        QPixmap solid(16, 16);
        solid.fill(Qt::magenta);
        CIconButton button(QStringLiteral("WWW"));
        button.SetIcons(QIcon(solid), QIcon(solid));
        button.SetIconLeft(true);
        button.resize(120, 24);
        const QImage image = button.grab().toImage();
        // Sampled near the top right corner, away from the icon and the short caption.
        const QRgb background = image.pixel(119, 1);
        int iconLeft = -1;
        int captionLeft = -1;
        // Columns form the outer loop, so the first hit of each kind is its leftmost pixel at any
        // height.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QRgb pixel = image.pixel(x, y);
                // Once iconLeft is set, later icon pixels fall through to the second condition,
                // which therefore has to exclude magenta again.
                if (pixel == QColor(Qt::magenta).rgb() && iconLeft < 0) {
                    iconLeft = x;
                } else if (pixel != background && pixel != QColor(Qt::magenta).rgb() &&
                           captionLeft < 0) {
                    captionLeft = x;
                }
            }
        }
        QCOMPARE(iconLeft, CIconButton::kInset);
        QVERIFY2(captionLeft >= CIconButton::kInset + CIconButton::kCaptionLeft,
                 qPrintable(QString::number(captionLeft)));
        // Two pixels of slack, as a glyph's visible edge need not sit exactly where its text
        // starts.
        QVERIFY(captionLeft <= CIconButton::kInset + CIconButton::kCaptionLeft + 2);
    }

    void imageButtonShowsThePictureOfItsState()
    {
        // Three plain pictures in the working folder, named without their extension.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const struct
        {
            const char* name;
            QColor colour;
        } pictures[] = {{"normal", Qt::red}, {"pressed", Qt::green}, {"over", Qt::blue}};
        for (const auto& picture : pictures) {
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(picture.colour);
            QVERIFY(
                image.save(folder.filePath(QLatin1String(picture.name) + QStringLiteral(".png"))));
        }
        // Restores the working folder even when a failed check returns early. It is declared after
        // the temporary folder and so destroyed first, which means the process has left that
        // folder before it is removed.
        struct WorkingFolder
        {
            QString previous = QDir::currentPath();
            ~WorkingFolder() { QDir::setCurrent(previous); }
        } restore;
        QDir::setCurrent(folder.path());
        CImageButton* image = nullptr;
        // The assignment inside the lambda keeps a CImageButton pointer for SetImages, as the
        // Stage holds only the base type.
        Stage stage = Make([&image](QWidget* parent) { return image = new CImageButton(parent); });
        // A single picture that cannot be found is enough to make the call fail.
        QVERIFY(!image->SetImages(QStringLiteral("normal"), QStringLiteral("missing"),
                                  QStringLiteral("over"), 32, 32));
        QVERIFY(image->SetImages(QStringLiteral("normal"), QStringLiteral("pressed"),
                                 QStringLiteral("over"), 32, 32));
        QCOMPARE(image->sizeHint(), QSize(32, 32));

        // The button is 60 x 30 but the pictures are 32 x 32. The point (16, 16) falls inside one
        // whether it is drawn from the corner or centred.
        QCOMPARE(PixelAt(image, QPoint(16, 16)), QColor(Qt::red).rgb());
        QTest::mouseMove(image, QPoint(16, 16));
        QCOMPARE(PixelAt(image, QPoint(16, 16)), QColor(Qt::blue).rgb());
        QTest::mousePress(image, Qt::LeftButton, {}, QPoint(16, 16));
        // Pressed takes precedence over hover, as the pointer is still on the button; the release
        // brings back the hover picture.
        QCOMPARE(PixelAt(image, QPoint(16, 16)), QColor(Qt::green).rgb());
        QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(16, 16));
        QCOMPARE(PixelAt(image, QPoint(16, 16)), QColor(Qt::blue).rgb());
    }

    void imageNamesFallBackToTheClientsOwnPictures()
    {
        // A leading colon marks a path in Qt's compiled-in resources.
        QVERIFY(
            CImageButton::ResolveImageFile(QStringLiteral("nzirv")).startsWith(QLatin1Char(':')));
        // Unknown and empty names both give an empty path.
        QVERIFY(CImageButton::ResolveImageFile(QStringLiteral("no-such-picture")).isEmpty());
        QVERIFY(CImageButton::ResolveImageFile(QString()).isEmpty());
    }
};

// Creates the QApplication the widgets need, then runs the slots. The generated .moc is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(OwnerDrawButtonsTest)
#include "OwnerDrawButtonsTest.moc"
