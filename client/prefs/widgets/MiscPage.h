/*
 * Declares a page whose check boxes hold the current state, with m_loaded as the snapshot they are
 * compared with.
 */
#pragma once

// "Misc": five switches kept on the server, each sent at once by its setter and all five again
// in the sheet's batch.

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsValues.h"

class QCheckBox;

class CMiscPage : public CPrefPage
{
    Q_OBJECT
public:
    explicit CMiscPage(CPrefsController& prefs, QWidget* parent = nullptr);

    void Save(PrefPackets& packets) override;
    // Compares values, not clicks: a box switched on and off again leaves the page unchanged.
    bool IsChanged() const override { return Current() != m_loaded; }
    bool HasDefaults() const override { return true; }
    void Defaults() override;

    MiscValues Current() const;
    // The boxes belong to the page as their Qt parent; callers must not delete them.
    QCheckBox* ShowInWhoOnlineBox() const { return m_pShowInWhoOnline; }
    QCheckBox* ShowIpBox() const { return m_pShowIp; }
    QCheckBox* AlwaysAcceptChatBox() const { return m_pAlwaysAcceptChat; }
    QCheckBox* AskToSaveConfBox() const { return m_pAskToSaveConf; }
    QCheckBox* AskBeforeExitBox() const { return m_pAskBeforeExit; }

protected:
    void Load() override;

private:
    void Show(const MiscValues& v);

    QCheckBox* m_pShowInWhoOnline = nullptr;
    QCheckBox* m_pShowIp = nullptr;
    QCheckBox* m_pAlwaysAcceptChat = nullptr;
    QCheckBox* m_pAskToSaveConf = nullptr;
    QCheckBox* m_pAskBeforeExit = nullptr;
    // Set by Load() alone, so after Defaults() the page counts as changed if the defaults differ
    // from the stored values.
    MiscValues m_loaded;
};
