#pragma once

// "Add Names": addresses for one group, each looked up with the name check as it is added. The
// rows are shown sorted by nickname, and a nickname can be edited in place. Done adds them to
// the editor's working copy.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/editor/AddNamesList.h"
#include "ui/BaseDlg.h"

class CContactEditor;
class IContactEditorHost;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CAddNamesDlg : public CBaseDlg
{
    Q_OBJECT

public:
    CAddNamesDlg(CContactEditor& editor, const QString& group, IContactEditorHost& host,
                 QWidget* parent = nullptr);

    QLineEdit* EmailEdit() const { return m_pEmail; }
    QTreeWidget* Rows() const { return m_pRows; }
    QPushButton* AddButton() const { return m_pAdd; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* DoneButton() const { return m_pDone; }

    // After Done: the address of the last name added (empty when none was), and the addresses
    // that turned out not to be registered.
    QString LastAdded() const { return m_strLastAdded; }
    QStringList Unregistered() const { return m_rows.Unregistered(); }

public Q_SLOTS:
    void OnAdd();
    void OnDelete();
    void OnDone();

private:
    void ShowRows();
    void OnRowChanged(QTreeWidgetItem* item, int column);

    CContactEditor& m_editor;
    IContactEditorHost& m_host;
    CAddNamesList m_rows;
    QLineEdit* m_pEmail = nullptr;
    QTreeWidget* m_pRows = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pDone = nullptr;
    QString m_strLastAdded;
    bool m_bFilling = false;
};
