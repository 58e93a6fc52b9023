#pragma once

// Text colours that stay readable on whatever background the desktop's palette (or the user's
// own background colour) gives. The client's fixed colours - the red of a hovered caption or
// row, the blue of a link, black captions, the conference members' colours - and the palette's
// own text colours are kept wherever they contrast enough with what they are drawn on; only
// where they would not (a black caption on a dark theme, a dark member colour on a dark
// transcript, light theme text on a light background the user chose) are they moved towards
// white or black, just far enough, so the hue still tells what it told before.
//
// Contrast is the ratio of relative luminances as the web's accessibility guidelines define
// it (1:1 for equal colours up to 21:1 for black on white).

#include <QColor>
#include <QPalette>

// A text's colour and the colour it is drawn on.
struct TextLook
{
    QColor text;
    QColor background;
};

namespace ReadableColour {

// The floor every drawn text keeps: 3:1, the guidelines' minimum for large text and for
// controls. The fixed colours reach it on the light look's backgrounds (all but the lightest
// conference member colour), so that look keeps them as they are.
inline constexpr qreal kMinContrast = 3.0;

qreal RelativeLuminance(const QColor& colour);
qreal ContrastRatio(const QColor& a, const QColor& b);

// The wanted colour when it reaches the floor on the background, else the least mix of it
// with white or black (whichever contrasts more with the background) that does. Alpha is kept.
QColor On(const QColor& wanted, const QColor& background, qreal minimum = kMinContrast);
// For a colour that stands for plain text (the black of captions and of the conference input):
// the wanted colour when it reaches the floor, else the theme's text colour, made readable.
// A black merely lightened to the floor would read as grey, that is, as disabled.
QColor OrText(const QColor& wanted, const QColor& background, const QColor& text);

// A copy of the palette whose Base is the given background, with the text colours drawn on
// Base (Text, and the disabled Text) made readable on it.
QPalette WithBase(QPalette palette, const QColor& background);

} // namespace ReadableColour
