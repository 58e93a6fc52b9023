/*
 * Maps five check boxes to a MiscValues and back. Load() and Defaults() both fill the boxes
 * through Show(), but only Load() sets m_loaded, the state IsChanged() compares with.
 */
#include "prefs/widgets/MiscPage.h"

#include "prefs/PrefsController.h"

#include <QCheckBox>
#include <QVBoxLayout>

CMiscPage::CMiscPage(CPrefsController& prefs, QWidget* parent) : CPrefPage(prefs, parent)
{
    m_pShowInWhoOnline = new QCheckBox(tr("Show my name in \"Who's Online\" list"), this);
    m_pShowIp = new QCheckBox(tr("Show my IP address to others"), this);
    m_pAlwaysAcceptChat = new QCheckBox(tr("Always accept incoming conference invitations"), this);
    m_pAskToSaveConf = new QCheckBox(tr("Ask to save when closing a conference"), this);
    m_pAskBeforeExit = new QCheckBox(tr("Ask me if I want to quit before exiting"), this);
    auto* layout = new QVBoxLayout(this);
    // The order here is the order on the page.
    for (QCheckBox* box : {m_pShowInWhoOnline, m_pShowIp, m_pAlwaysAcceptChat, m_pAskToSaveConf,
                           m_pAskBeforeExit}) {
        layout->addWidget(box);
        Watch(box);
    }
    layout->addStretch(1);
}

void CMiscPage::Load()
{
    // Stored before Show(), whose toggles can emit changed(); a listener that asks IsChanged()
    // then compares with the new values.
    m_loaded = m_prefs.LoadMisc();
    Show(m_loaded);
}

void CMiscPage::Show(const MiscValues& v)
{
    m_pShowInWhoOnline->setChecked(v.showInWhoOnline);
    m_pShowIp->setChecked(v.showIp);
    m_pAlwaysAcceptChat->setChecked(v.alwaysAcceptChat);
    m_pAskToSaveConf->setChecked(v.askToSaveConf);
    m_pAskBeforeExit->setChecked(v.askBeforeExit);
}

void CMiscPage::Defaults()
{
    Show(CPrefsController::DefaultMisc());
    // Boxes that already hold their defaults do not toggle, so the signal is sent explicitly.
    emit changed();
}

MiscValues CMiscPage::Current() const
{
    // Positional: the order must match MiscValues, where a swap of two bools would compile
    // unnoticed.
    return {m_pShowInWhoOnline->isChecked(), m_pShowIp->isChecked(),
            m_pAlwaysAcceptChat->isChecked(), m_pAskToSaveConf->isChecked(),
            m_pAskBeforeExit->isChecked()};
}

void CMiscPage::Save(PrefPackets& packets)
{
    m_prefs.SaveMisc(Current(), packets);
}
