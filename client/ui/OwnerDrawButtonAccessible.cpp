/*
 * Install registers Factory with Qt, which then asks it for an interface when an object's
 * accessibility is queried. The interface stores no copy of the button's caption or state: each
 * answer is read from the button at the time of the question. Pressing through an assistive tool
 * goes through click(), so it takes the same route to clicked() as other clicks.
 */
#include "ui/OwnerDrawButtonAccessible.h"

#include "ui/OwnerDrawButton.h"

#include <QKeySequence>

namespace {

QString StripMnemonic(QString text)
{
    // "&&" stands for one ampersand; any other "&" marks the mnemonic letter.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // After a removal, ++i skips the character that moved into the gap, which keeps the second
        // "&" of a pair: "Save && E&xit" becomes "Save & Exit".
        if (text[i] == QLatin1Char('&'))
            text.remove(i, 1);
    }
    return text;
}

} // namespace

COwnerDrawButtonAccessible::COwnerDrawButtonAccessible(COwnerDrawButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

COwnerDrawButton* COwnerDrawButtonAccessible::Button() const
{
    // The cast holds because the constructor takes nothing but a COwnerDrawButton.
    return static_cast<COwnerDrawButton*>(widget());
}

QString COwnerDrawButtonAccessible::text(QAccessible::Text t) const
{
    const COwnerDrawButton* button = Button();
    switch (t) {
    case QAccessible::Name:
        if (!button->accessibleName().isEmpty())
            return button->accessibleName();
        if (!button->text().isEmpty())
            return StripMnemonic(button->text());
        // A picture-only button still needs a name: its tooltip says what it does.
        return button->toolTip();
    // With the caption "Add" and the tooltip "Add a contact", the name is "Add" and the tooltip is
    // the description; without a caption or accessible name, the tooltip moves up to be the name
    // and is not read twice.
    case QAccessible::Description:
        if (!button->accessibleDescription().isEmpty())
            return button->accessibleDescription();
        if (button->accessibleName().isEmpty() && button->text().isEmpty())
            return QString(); // the tooltip is the name already
        return button->toolTip();
    case QAccessible::Accelerator:
        // "E&xit" gives Alt+X; a caption without a mnemonic gives an empty string.
        return QKeySequence::mnemonic(button->text()).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State COwnerDrawButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const COwnerDrawButton* button = Button();
    s.pressed = button->IsPressed();
    s.hotTracked = button->IsHover();
    s.checkable = button->isCheckable();
    s.checked = button->isCheckable() && button->isChecked();
    s.defaultButton = button->isDefault();
    return s;
}

QStringList COwnerDrawButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << (Button()->isCheckable() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
}

void COwnerDrawButtonAccessible::doAction(const QString& actionName)
{
    // A disabled button refuses the inherited actions too, though actionNames still lists those.
    if (!widget()->isEnabled())
        return;
    // Both names lead to click(), which also toggles a checkable button.
    if (actionName == pressAction() || actionName == toggleAction())
        Button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList COwnerDrawButtonAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction()) {
        const QKeySequence key = QKeySequence::mnemonic(Button()->text());
        if (!key.isEmpty())
            return {key.toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QAccessibleInterface* COwnerDrawButtonAccessible::Factory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    // The cast accepts subclasses too, so the class name is not needed; the null result for other
    // objects lets Qt try its other factories.
    if (auto* button = qobject_cast<COwnerDrawButton*>(object))
        return new COwnerDrawButtonAccessible(button);
    return nullptr;
}

void COwnerDrawButtonAccessible::Install()
{
    // The static's initialiser runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&COwnerDrawButtonAccessible::Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
