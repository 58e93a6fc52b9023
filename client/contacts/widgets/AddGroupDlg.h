#pragma once

// "Add Group": asks for the name of a new group. Any text is taken as typed, the empty one too.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

#include <optional>

class QLineEdit;

class CAddGroupDlg : public CBaseDlg
{
    Q_OBJECT

public:
    explicit CAddGroupDlg(QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return m_pName; }
    QString GroupName() const;

    // Runs the dialog: the name on OK, none on Cancel.
    static std::optional<QString> Ask(QWidget* parent);

private:
    QLineEdit* m_pName = nullptr;
};
