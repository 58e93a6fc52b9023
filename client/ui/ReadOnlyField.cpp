/*
 * Each overload sets read-only and drops the frame in its own class's way, then shares
 * LookLikeText for the background and focus policy.
 */
#include "ui/ReadOnlyField.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

void LookLikeText(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
    field->setFocusPolicy(Qt::ClickFocus);
}

} // namespace

void ShowAsReadOnlyText(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFrame(false);
    LookLikeText(edit);
}

void ShowAsReadOnlyText(QPlainTextEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFrameShape(QFrame::NoFrame);
    // A click can still bring the focus here; Tab then moves on to the next widget.
    edit->setTabChangesFocus(true);
    LookLikeText(edit);
}
