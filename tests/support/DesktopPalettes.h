/*
 * Expands short lists of fourteen colours into full QPalettes and returns them with names.
 * DarkPalettes passes its literal colours through PaletteOf, which first gives the three colour
 * groups the same colours and then dims the text of the disabled one. Nothing is shared between
 * calls, so a caller may change the palettes it gets.
 */
#pragma once

// Dark palettes as desktop themes hand them to programs (a dark Fusion set-up, and colours
// close to the dark variants of two common desktop themes), for the tests and pictures that
// check the client stays readable under them. Header only; the users link Qt6::Gui.

#include <QColor>
#include <QList>
#include <QPalette>

struct ThemeColours
{
    // The lists below fill these by position, and since the fields have one type, a swapped pair
    // still compiles. Keep the order here and there the same.
    QColor window, windowText, base, text, button, buttonText, highlight, highlightedText;
    QColor disabledText, light, dark, toolTipBase, toolTipText, link;
};

inline QPalette PaletteOf(const ThemeColours& c)
{
    QPalette p;
    // Inactive and disabled groups are set as well, or windows without focus would keep colours
    // from the default palette.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, c.window);
        p.setColor(g, QPalette::WindowText, c.windowText);
        p.setColor(g, QPalette::Base, c.base);
        p.setColor(g, QPalette::AlternateBase, c.window);
        p.setColor(g, QPalette::Text, c.text);
        p.setColor(g, QPalette::Button, c.button);
        p.setColor(g, QPalette::ButtonText, c.buttonText);
        p.setColor(g, QPalette::BrightText, Qt::red);
        p.setColor(g, QPalette::Highlight, c.highlight);
        p.setColor(g, QPalette::HighlightedText, c.highlightedText);
        p.setColor(g, QPalette::Light, c.light);
        // Midlight and Mid have no colour of their own and borrow the nearest: light for one, dark
        // for the other.
        p.setColor(g, QPalette::Midlight, c.light);
        p.setColor(g, QPalette::Mid, c.dark);
        p.setColor(g, QPalette::Dark, c.dark);
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::ToolTipBase, c.toolTipBase);
        p.setColor(g, QPalette::ToolTipText, c.toolTipText);
        p.setColor(g, QPalette::Link, c.link);
        p.setColor(g, QPalette::PlaceholderText, c.disabledText);
    }
    // Must follow the loop, which gave the disabled group the normal text colours. In "fusion
    // dark", disabled text thus turns from white to (127, 127, 127).
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, c.disabledText);
    return p;
}

struct NamedPalette
{
    // Points to a string literal, so nothing has to free it.
    const char* name;
    QPalette palette;
};

inline QList<NamedPalette> DarkPalettes()
{
    // Colours stand in the field order of ThemeColours: in the first entry (42, 130, 218) comes
    // seventh as highlight and again fourteenth as link.
    return {
        {"fusion dark", PaletteOf({QColor(53, 53, 53), Qt::white, QColor(42, 42, 42), Qt::white,
                                   QColor(53, 53, 53), Qt::white, QColor(42, 130, 218), Qt::white,
                                   QColor(127, 127, 127), QColor(80, 80, 80), QColor(35, 35, 35),
                                   QColor(53, 53, 53), Qt::white, QColor(42, 130, 218)})},
        {"breeze-like dark",
         PaletteOf({QColor(49, 54, 59), QColor(239, 240, 241), QColor(35, 38, 41),
                    QColor(239, 240, 241), QColor(49, 54, 59), QColor(239, 240, 241),
                    QColor(61, 174, 233), QColor(239, 240, 241), QColor(98, 108, 118),
                    QColor(70, 77, 84), QColor(28, 31, 34), QColor(49, 54, 59),
                    QColor(239, 240, 241), QColor(41, 128, 185)})},
        {"adwaita-like dark",
         PaletteOf({QColor(36, 36, 36), QColor(238, 238, 236), QColor(30, 30, 30),
                    QColor(238, 238, 236), QColor(48, 48, 48), QColor(238, 238, 236),
                    QColor(21, 83, 158), Qt::white, QColor(145, 145, 144), QColor(60, 60, 60),
                    QColor(20, 20, 20), QColor(48, 48, 48), QColor(238, 238, 236),
                    QColor(98, 160, 234)})},
    };
}
