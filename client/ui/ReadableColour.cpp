#include "ui/ReadableColour.h"

#include <QtMath>

namespace ReadableColour {

namespace {

qreal Linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
}

// The wanted colour moved the fraction t of the way to the target, in whole 8-bit steps, as
// it will be drawn.
QColor Mix(const QColor& from, const QColor& to, qreal t)
{
    const auto channel = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), from.alpha());
}

} // namespace

qreal RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

qreal ContrastRatio(const QColor& a, const QColor& b)
{
    const qreal la = RelativeLuminance(a);
    const qreal lb = RelativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor On(const QColor& wanted, const QColor& background, qreal minimum)
{
    const QColor from = wanted.toRgb();
    if (!wanted.isValid() || !background.isValid() || ContrastRatio(from, background) >= minimum)
        return wanted;
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const QColor target =
        ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
    // Moving towards the target changes the luminance one way only, so the fractions that
    // reach the floor are one interval ending at 1: halve the gap to its start.
    qreal lo = 0.0;
    qreal hi = 1.0;
    for (int i = 0; i < 16; ++i) {
        const qreal mid = (lo + hi) / 2;
        if (ContrastRatio(Mix(from, target, mid), background) >= minimum)
            hi = mid;
        else
            lo = mid;
    }
    const QColor result = Mix(from, target, hi);
    // White or black reach 4.5:1 on any background; a floor above that gets the best there is.
    return ContrastRatio(result, background) >= minimum ? result : Mix(from, target, 1.0);
}

QColor OrText(const QColor& wanted, const QColor& background, const QColor& text)
{
    return ContrastRatio(wanted, background) >= kMinContrast ? wanted : On(text, background);
}

QPalette WithBase(QPalette palette, const QColor& background)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text,
                         On(palette.color(group, QPalette::Text), background));
    }
    return palette;
}

} // namespace ReadableColour
