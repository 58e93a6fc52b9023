/*
 * Cuts long text to a limit counted in UTF-16 units, with or without a visible mark.
 */
#include "core/PeerLimits.h"

#include <QCoreApplication>

QString CappedText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype end = qMax<qsizetype>(0, max);
    // Cutting between the two halves of a pair drops both, so the result is max - 1 units.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString ShortenedText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    return CappedText(text, max) + QStringLiteral("\n") + ShortenedMark();
}

QString ShortenedMark()
{
    return QCoreApplication::translate("Limits", "(shortened)");
}
