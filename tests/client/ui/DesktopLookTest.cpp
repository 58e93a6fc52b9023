// The client under the desktop's look: every owner-drawn text (the buttons' captions, the icon
// menus, the contact list's rows, names and prompt) and the texts whose colours the client
// sets itself (conference lines, links, the black input text) stay readable under dark
// palettes and on a background colour of the user's own; and the light look keeps its fixed
// colours.

#include "ContactFixtures.h"
#include "DesktopPalettes.h"

#include "conference/ConferencePeople.h"
#include "conference/widgets/ChatView.h"
#include "contacts/widgets/ContactListCtrl.h"
#include "core/BrowserLauncher.h"
#include "messaging/widgets/MessageTextView.h"
#include "ui/IconButton.h"
#include "ui/IconMenu.h"
#include "ui/IconTextButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTextCursor>

#include <memory>

using namespace ContactListLayout;
using ReadableColour::ContrastRatio;
using ReadableColour::kMinContrast;

namespace {

QString Describe(const char* theme, const QString& what, const TextLook& look)
{
    return QStringLiteral("%1, %2: %3 on %4 is %5:1")
        .arg(QLatin1String(theme), what, look.text.name(), look.background.name())
        .arg(ContrastRatio(look.text, look.background), 0, 'f', 2);
}

#define VERIFY_READABLE(theme, what, look)                                                         \
    QVERIFY2(ContrastRatio((look).text, (look).background) >= kMinContrast,                        \
             qPrintable(Describe(theme, what, look)))

// The strongest contrast any pixel of the area has with the background: the core of the
// glyphs, where they are drawn in the pen's colour.
qreal StrongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    qreal best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, ContrastRatio(QColor(image.pixel(x, y)), background));
    return best;
}

struct Pane : ContactWorld
{
    Pane()
    {
        Group("Friends");
        Contact("Friends", "ann@example.com", "Ann", true);
        Contact("Friends", "bob@example.com", "Bob");
        Contact("Friends", "cat@example.com", "Cat", true);
        m_list.SetContactOnline("cat@example.com", true); // away
        m_pCommands = std::make_unique<CContactCommands>(m_list, m_session, m_ui, m_browser);
        m_pPane = std::make_unique<CContactListCtrl>(&m_list, m_pCommands.get());
        m_pPane->resize(240, 320);
    }
    std::unique_ptr<CContactCommands> m_pCommands;
    std::unique_ptr<CContactListCtrl> m_pPane;
};

// The dark themes, each also with a light and a dark background colour of the user's own
// (the "Preferences" colour the contact list and message windows take).
struct Case
{
    QString name;
    QPalette palette;
    std::optional<QColor> chosen;
};

QList<Case> Cases()
{
    QList<Case> cases;
    for (const NamedPalette& theme : DarkPalettes()) {
        const QString name = QLatin1String(theme.name);
        cases << Case{name, theme.palette, std::nullopt}
              << Case{name + QStringLiteral(" + light background"), theme.palette,
                      QColor(255, 255, 224)}
              << Case{name + QStringLiteral(" + dark background"), theme.palette, QColor(0, 0, 64)};
    }
    return cases;
}

} // namespace

class DesktopLookTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void buttonCaptionsAndMenuItemsStayReadable()
    {
        for (const Case& c : Cases()) {
            const QByteArray theme = c.name.toUtf8();
            const QColor backdrop = c.chosen.value_or(c.palette.color(QPalette::Window));
            for (int state = 0; state < 8; ++state) {
                const bool hover = state & 1, pressed = state & 2, enabled = !(state & 4);
                const QString what = QStringLiteral("hover %1 pressed %2 enabled %3")
                                         .arg(hover)
                                         .arg(pressed)
                                         .arg(enabled);
                VERIFY_READABLE(
                    theme.constData(), QStringLiteral("icon button, ") + what,
                    CIconButton::CaptionLookFor(c.palette, backdrop, hover, pressed, enabled));
                // The switch's window-text caption and the message windows' default one.
                for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
                    VERIFY_READABLE(theme.constData(), QStringLiteral("icon-text button, ") + what,
                                    CIconTextButton::CaptionLookFor(c.palette, backdrop,
                                                                    c.palette.color(role), hover,
                                                                    pressed, enabled));
            }
            // A black caption on the dark face is drawn in the theme's text colour, not in a
            // grey that would look disabled.
            if (!c.chosen)
                QCOMPARE(CIconButton::CaptionLookFor(c.palette, backdrop, false, false, true).text,
                         c.palette.color(QPalette::WindowText));
            QApplication::setPalette(c.palette);
            CIconMenu menu;
            for (int state = 0; state < 4; ++state)
                VERIFY_READABLE(theme.constData(), QStringLiteral("menu item %1").arg(state),
                                menu.ItemLook(state & 1, state & 2));
        }
    }

    void lightLookKeepsTheFixedColours()
    {
        const QPalette light = QApplication::style()->standardPalette();
        const QColor face = light.color(QPalette::Window);
        QCOMPARE(CIconButton::CaptionLookFor(light, face, false, false, true).text,
                 QColor(CIconButton::kCaption));
        QCOMPARE(CIconButton::CaptionLookFor(light, face, true, false, true).text,
                 QColor(CIconButton::kHoverCaption));
        QCOMPARE(CIconTextButton::CaptionLookFor(light, face, Qt::black, true, false, true).text,
                 QColor(CIconTextButton::kHoverCaption));

        QApplication::setPalette(light);
        Pane pane;
        QCOMPARE(pane.m_pPane->TextLookOf(TextColour::HoverRed).text, QColor::fromRgba(kHoverRgb));
        QCOMPARE(pane.m_pPane->TextLookOf(TextColour::WindowText).text,
                 light.color(QPalette::WindowText));

        QStringList calls;
        CallBrowser browser(calls);
        CMessageTextView view(browser);
        QCOMPARE(view.LinkColour(), QColor(Qt::blue));
    }

    void contactListTextsStayReadable()
    {
        for (const Case& c : Cases()) {
            QApplication::setPalette(c.palette);
            Pane pane;
            pane.m_pPane->SetBackgroundColour(c.chosen);
            for (TextColour colour : {TextColour::HoverRed, TextColour::Highlight,
                                      TextColour::WindowText, TextColour::GrayText}) {
                const TextLook look = pane.m_pPane->TextLookOf(colour);
                QCOMPARE(look.background, pane.m_pPane->BackgroundColour());
                VERIFY_READABLE(c.name.toUtf8().constData(),
                                QStringLiteral("row colour %1").arg(int(colour)), look);
            }
        }
    }

    // What is painted: the names of online, away and offline rows and the captions of the
    // bottom buttons, on the user's light background under a dark theme (white theme text
    // there, or the buttons' black on the theme's dark face, would vanish).
    void paintedContactListTextStandsOut()
    {
        for (const Case& c : Cases()) {
            QApplication::setPalette(c.palette);
            Pane pane;
            pane.m_pPane->SetBackgroundColour(c.chosen);
            pane.m_list.ToggleShowOffline();
            pane.m_pPane->show();
            QVERIFY(QTest::qWaitForWindowExposed(pane.m_pPane.get()));
            const QImage image = pane.m_pPane->grab().toImage();
            const QColor background = pane.m_pPane->BackgroundColour();
            for (const char* email : {"ann@example.com", "bob@example.com", "cat@example.com"}) {
                const ContactEntry* entry =
                    pane.Entry(QLatin1String(email), QStringLiteral("Friends"));
                QVERIFY(entry);
                const QRect row = pane.m_pPane->RowRect(entry);
                const QRect name = NameRect(row.width(), row.height()).translated(row.topLeft());
                const qreal contrast = StrongestContrast(image, name, background);
                QVERIFY2(contrast >= kMinContrast, qPrintable(QStringLiteral("%1, %2: %3")
                                                                  .arg(c.name, QLatin1String(email))
                                                                  .arg(contrast)));
            }
            // The captions alone: the find button without its pictures, the switch.
            static_cast<CIconButton*>(pane.m_pPane->FindButton())->SetIcons(QIcon(), QIcon());
            for (QWidget* button : {pane.m_pPane->FindButton(), pane.m_pPane->SwitchButton()}) {
                const QRect area = button->geometry();
                const qreal contrast = StrongestContrast(image, area, background);
                QVERIFY2(contrast >= kMinContrast,
                         qPrintable(QStringLiteral("%1, %2: %3")
                                        .arg(c.name, button->accessibleName())
                                        .arg(contrast)));
            }
        }
    }

    void paintedMenuTextStandsOut()
    {
        for (const NamedPalette& theme : DarkPalettes()) {
            QApplication::setPalette(theme.palette);
            CIconMenu menu;
            for (bool selected : {false, true}) {
                QStyleOptionMenuItem option;
                option.rect = QRect(0, 0, 160, 24);
                option.text = QStringLiteral("Send Message");
                option.state = QStyle::State_Enabled |
                               (selected ? QStyle::State_Selected : QStyle::State_None);
                QImage image(option.rect.size(), QImage::Format_ARGB32);
                image.fill(Qt::transparent);
                {
                    QPainter p(&image);
                    menu.DrawItem(p, option);
                }
                const QColor fill = menu.ItemLook(selected, true).background;
                const qreal contrast =
                    StrongestContrast(image, option.rect.adjusted(20, 3, -3, -3), fill);
                QVERIFY2(contrast >= kMinContrast, theme.name);
            }
        }
    }

    void conferenceAndMessageTextStaysReadable()
    {
        for (const NamedPalette& theme : DarkPalettes()) {
            QApplication::setPalette(theme.palette);
            CChatView transcript;
            const QColor base = transcript.palette().color(QPalette::Base);
            QList<ChatColour> colours{ChatColour::WindowText(), ChatColour::GrayText(),
                                      ChatColour::FromRgb(255, 0, 0), ChatColour::FromRgb(0, 0, 0)};
            for (int i = 0; i < ConferenceColours::kPaletteSize; ++i)
                colours << ConferenceColours::Palette(i);
            for (const ChatColour& colour : colours)
                VERIFY_READABLE(theme.name,
                                QStringLiteral("member colour %1,%2,%3")
                                    .arg(colour.r)
                                    .arg(colour.g)
                                    .arg(colour.b),
                                (TextLook{transcript.Resolve(colour), base}));

            // The black of a line without a member is the transcript's text colour.
            QCOMPARE(transcript.Resolve(ChatColour::FromRgb(0, 0, 0)),
                     transcript.palette().color(QPalette::Text));

            // A link keeps its colour when the window takes a background of its own.
            QStringList calls;
            CallBrowser browser(calls);
            CMessageTextView view(browser);
            view.SetMessage(QStringLiteral("see www.example.com now"), view.font());
            VERIFY_READABLE(theme.name, QStringLiteral("link"),
                            (TextLook{view.LinkColour(), view.palette().color(QPalette::Base)}));
            QPalette own = view.palette();
            own.setColor(QPalette::Base, QColor(255, 255, 224));
            view.setPalette(own);
            QTextCursor cursor(view.document());
            cursor.setPosition(view.Links().first().m_nStart + 1);
            const QColor linkNow = cursor.charFormat().foreground().color();
            QCOMPARE(linkNow, QColor(Qt::blue));
        }
    }
};

QTEST_MAIN(DesktopLookTest)
#include "DesktopLookTest.moc"
