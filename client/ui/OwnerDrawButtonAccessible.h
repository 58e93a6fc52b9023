#pragma once

// What assistive tools learn of an owner-drawn button: its caption (or, for a picture-only
// button, its accessible name or tooltip), and its state as drawn — pressed, hovered, checked,
// default — rather than only what QPushButton knows. Press, toggle and focus are its actions.

#include <QtWidgets/qtwidgetsglobal.h>

#include <QAccessibleWidget>

class COwnerDrawButton;

class COwnerDrawButtonAccessible : public QAccessibleWidget
{
public:
    explicit COwnerDrawButtonAccessible(COwnerDrawButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // For QAccessible::installFactory: every COwnerDrawButton and subclass.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);
    static void Install();

private:
    COwnerDrawButton* Button() const;
};
