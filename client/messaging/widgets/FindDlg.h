#pragma once

// The find window: looks users up in the server's directory by address, nickname, first and
// last name, with wildcards, and lists who is online among them. Adding the chosen users to
// the contact list belongs to the contact list editor that opens it.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

class CMessagingWindows;
class IEditorBinding;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CFindDlg : public CBaseDlg
{
    Q_OBJECT

public:
    explicit CFindDlg(CMessagingWindows& windows, QWidget* parent = nullptr);

    QLineEdit* EmailEdit() const { return m_pEmail; }
    QLineEdit* NicknameEdit() const { return m_pNickname; }
    QLineEdit* FirstNameEdit() const { return m_pFirstName; }
    QLineEdit* LastNameEdit() const { return m_pLastName; }
    QTreeWidget* Results() const { return m_pResults; }
    QGroupBox* ResultsBox() const { return m_pResultsBox; }
    QPushButton* AddButton() const { return m_pAdd; }
    // The contact list editor whose working copy "Add..." adds the chosen users to.
    void SetEditor(IEditorBinding* editor);

public Q_SLOTS:
    void OnLookup();
    void OnAdd();

private:
    void ShowResults();

    CMessagingWindows& m_windows;
    QLineEdit* m_pEmail = nullptr;
    QLineEdit* m_pNickname = nullptr;
    QLineEdit* m_pFirstName = nullptr;
    QLineEdit* m_pLastName = nullptr;
    QTreeWidget* m_pResults = nullptr;
    QGroupBox* m_pResultsBox = nullptr;
    QPushButton* m_pAdd = nullptr;
    IEditorBinding* m_pEditor = nullptr;
};
