/*
 * Builds the tabbed preferences dialog from the controller's page list and takes each page through
 * loading, checking and saving. Bringing a tab to the front asks its page to load, and pages that
 * were never loaded are passed over when the user presses OK. accept() checks the loaded pages
 * first and then lets them save into one packet list, which the caller fetches with TakePackets.
 * m_listPageIds and m_listPages are filled in step, so an index into one is valid for the other.
 */
#include "prefs/widgets/PrefSheet.h"

#include "Packet.h"
#include "prefs/PrefsController.h"
#include "prefs/PrefsTexts.h"
#include "prefs/widgets/BlockPage.h"
#include "prefs/widgets/IncomingPage.h"
#include "prefs/widgets/MessagePage.h"
#include "prefs/widgets/MiscPage.h"
#include "prefs/widgets/ProxyPage.h"
#include "prefs/widgets/UserPage.h"
#include "prefs/widgets/WindowPage.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using PrefsRules::PrefPage;

namespace {

// The new page is a child of parent, so Qt's parent-child ownership deletes it with the tabs. Only
// the General page is told whether the user is signed on.
CPrefPage* MakePage(PrefPage page, CPrefsController& prefs, bool signedOn, QWidget* parent)
{
    switch (page) {
    case PrefPage::General:
        return new CWindowPage(prefs, signedOn, parent);
    case PrefPage::Incoming:
        return new CIncomingPage(prefs, parent);
    case PrefPage::User:
        return new CUserPage(prefs, parent);
    case PrefPage::Personal:
        return new CMessagePage(prefs, parent);
    case PrefPage::BlockList:
        return new CBlockPage(prefs, parent);
    case PrefPage::Connection:
        return new CProxyPage(prefs, parent);
    case PrefPage::Misc:
        return new CMiscPage(prefs, parent);
    }
    return nullptr;
}

} // namespace

CPrefSheet::CPrefSheet(CPrefsController& prefs, QWidget* parent)
    : CBaseDlg(parent), m_prefs(prefs), m_listPageIds(prefs.Pages())
{
    setWindowTitle(PrefsText::SheetCaption());
    m_pTabs = new QTabWidget(this);
    // Every page's title in sight: the sheet is as wide as its tabs.
    m_pTabs->setUsesScrollButtons(false);
    m_pTabs->tabBar()->setAccessibleName(tr("Pages"));
    m_pTabs->setAccessibleName(tr("Preferences"));
    const bool signedOn = prefs.IsSignedOn();
    for (PrefPage id : m_listPageIds) {
        CPrefPage* page = MakePage(id, prefs, signedOn, m_pTabs);
        m_listPages.append(page);
        m_pTabs->addTab(page, PrefsText::PageTitle(id));
        connect(page, &CPrefPage::changed, this, &CPrefSheet::UpdateDefaultsButton);
    }
    // Connected after the loop on purpose: adding the first tab already emits currentChanged, and
    // the slot uses m_pDefaults, which is still null at that point.
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPrefSheet::OnCurrentChanged);

    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                          QDialogButtonBox::RestoreDefaults,
                                      this);
    m_pDefaults = m_pButtons->button(QDialogButtonBox::RestoreDefaults);
    m_pDefaults->setText(tr("&Defaults"));
    // Without this the button would become the dialog's default when focused, and Enter would
    // reset the page instead of confirming the sheet.
    m_pDefaults->setAutoDefault(false);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &CPrefSheet::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &CPrefSheet::reject);
    connect(m_pDefaults, &QPushButton::clicked, this, [this] {
        if (auto* page = qobject_cast<CPrefPage*>(m_pTabs->currentWidget()))
            page->Defaults();
    });
    OkButton()->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pButtons);
}

CPrefSheet::~CPrefSheet() = default;

void CPrefSheet::OnInitDialog()
{
    // The sheet opens on the first page, which is shown (and loaded) now.
    m_pTabs->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when tab 0 is already the current one.
    OnCurrentChanged(0);
}

CPrefPage* CPrefSheet::Page(PrefPage page) const
{
    // indexOf gives -1 for a page this sheet was not built with, such as the User page while
    // signed off; the caller then gets null.
    const qsizetype i = m_listPageIds.indexOf(page);
    return i >= 0 ? m_listPages.at(i) : nullptr;
}

void CPrefSheet::ShowPage(PrefPage page)
{
    if (CPrefPage* p = Page(page))
        m_pTabs->setCurrentWidget(p);
}

QPushButton* CPrefSheet::OkButton() const
{
    return m_pButtons->button(QDialogButtonBox::Ok);
}

void CPrefSheet::OnCurrentChanged(int index)
{
    if (auto* page = qobject_cast<CPrefPage*>(m_pTabs->widget(index)))
        page->EnsureLoaded();
    UpdateDefaultsButton();
}

void CPrefSheet::UpdateDefaultsButton()
{
    const auto* page = qobject_cast<CPrefPage*>(m_pTabs->currentWidget());
    m_pDefaults->setEnabled(page && page->HasDefaults());
}

void CPrefSheet::accept()
{
    // Every shown page must hold acceptable numbers before any of them writes anything.
    for (CPrefPage* page : std::as_const(m_listPages)) {
        if (!page->IsLoaded())
            continue;
        // The first failure in page order wins. Its page comes to the front before the message,
        // since a field on a hidden tab could not take the focus afterwards.
        if (const auto invalid = page->Validate()) {
            m_pTabs->setCurrentWidget(page);
            QMessageBox::warning(this, PrefsText::SheetCaption(), invalid->message);
            invalid->field->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(invalid->field))
                edit->selectAll();
            // Returning without CBaseDlg::accept() keeps the sheet open, and no page has saved
            // yet.
            return;
        }
    }
    m_listPrefPackets.clear();
    for (CPrefPage* page : std::as_const(m_listPages)) {
        // A page that was never loaded has no values from the controller in its widgets, so saving
        // it would write blanks over real settings.
        if (page->IsLoaded())
            page->Save(m_listPrefPackets);
    }
    CBaseDlg::accept();
}

PrefPackets CPrefSheet::TakePackets()
{
    // Moves the list out of the sheet, so fetch it once for each accepted sheet.
    return std::move(m_listPrefPackets);
}
