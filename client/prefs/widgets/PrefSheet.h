#pragma once

// The "Preferences" sheet: its pages in order (all seven while signed on, "General" and
// "Connection" otherwise), each loaded when first shown. OK checks the numeric fields of the
// pages shown (the sheet stays open on a mistake), then has each of them save, in page order,
// into m_listPrefPackets; Cancel changes nothing. "Defaults" puts the defaults into the page in
// front, where it has any.

#include <QtWidgets/qtwidgetsglobal.h>

#include "prefs/PrefsRules.h"
#include "ui/BaseDlg.h"

#include <QList>

class CPrefPage;
class CPrefsController;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

class CPrefSheet : public CBaseDlg
{
    Q_OBJECT
public:
    CPrefSheet(CPrefsController& prefs, QWidget* parent = nullptr);
    ~CPrefSheet() override;

    QTabWidget* Tabs() const { return m_pTabs; }
    QList<PrefsRules::PrefPage> PageIds() const { return m_listPageIds; }
    // The page, when the sheet holds it.
    CPrefPage* Page(PrefsRules::PrefPage page) const;
    template <class T> T* PageAs(PrefsRules::PrefPage page) const
    {
        return qobject_cast<T*>(Page(page));
    }
    void ShowPage(PrefsRules::PrefPage page);
    QPushButton* OkButton() const;
    QPushButton* DefaultsButton() const { return m_pDefaults; }

    // The packets the pages built on OK, handed over (empty before OK and after Cancel).
    PrefPackets TakePackets();

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnCurrentChanged(int index);
    void UpdateDefaultsButton();

    CPrefsController& m_prefs;
    QTabWidget* m_pTabs = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
    QPushButton* m_pDefaults = nullptr;
    QList<PrefsRules::PrefPage> m_listPageIds;
    QList<CPrefPage*> m_listPages; // in page order
    PrefPackets m_listPrefPackets;
};
