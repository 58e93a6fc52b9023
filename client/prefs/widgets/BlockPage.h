#pragma once

// "Block List": the addresses that may not reach the user. Additions and deletions wait until
// the sheet ends with OK; Cancel forgets them with everything else.

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsRules.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CBlockPage : public CPrefPage
{
    Q_OBJECT
public:
    explicit CBlockPage(CPrefsController& prefs, QWidget* parent = nullptr);

    void Save(PrefPackets& packets) override;
    bool IsChanged() const override { return m_edit.IsChanged(); }

    const PrefsRules::CBlockListEdit& Edit() const { return m_edit; }
    QLineEdit* EmailEdit() const { return m_pEmail; }
    QPushButton* AddButton() const { return m_pAdd; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QListWidget* List() const { return m_pList; }

public Q_SLOTS:
    void OnAdd();
    void OnDelete();

protected:
    void Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowList();
    void OnEntryChosen(QListWidgetItem* item);

    QLineEdit* m_pEmail = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDelete = nullptr;
    QListWidget* m_pList = nullptr;
    PrefsRules::CBlockListEdit m_edit;
};
