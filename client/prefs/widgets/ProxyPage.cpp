/*
 * Edits the server and proxy settings and hands them to the controller as one ConnectionValues.
 * Load fills m_loaded and shows it; Defaults uses the same Show but leaves m_loaded alone, so
 * IsChanged still compares with what was loaded. Validate and Current read the widgets back, with
 * m_loaded supplying the previous number for each numeric field. The two check boxes decide which
 * group can be edited and therefore which numbers are checked.
 */
#include "prefs/widgets/ProxyPage.h"

#include "prefs/PrefsController.h"
#include "prefs/PrefsTexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using PrefsRules::NumberField;

CProxyPage::CProxyPage(CPrefsController& prefs, QWidget* parent) : CPrefPage(prefs, parent)
{
    m_pNote = new QLabel(this);
    m_pNote->setWordWrap(true);
    // The note's text is built from the command line's server, so plain text keeps Qt from reading
    // any of it as markup.
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->hide();

    m_pUsePublic = new QCheckBox(tr("Use &Public Server (recommended)"), this);
    m_pServerBox = new QGroupBox(tr("Server"), this);
    auto* serverForm = new QFormLayout(m_pServerBox);
    m_pServer = new QLineEdit(m_pServerBox);
    m_pServerPort = MakeNumberEdit(m_pServerBox);
    serverForm->addRow(tr("Default &Server:"), m_pServer);
    serverForm->addRow(tr("P&ort:"), m_pServerPort);

    m_pUseProxy = new QCheckBox(tr("&Use Proxy:"), this);
    m_pProxyBox = new QGroupBox(tr("Proxy"), this);
    auto* proxyForm = new QFormLayout(m_pProxyBox);
    m_pProxy = new QLineEdit(m_pProxyBox);
    m_pProxy->setMaxLength(kMaxProxyLength);
    m_pProxyPort = MakeNumberEdit(m_pProxyBox);
    m_pProxyTimeout = MakeNumberEdit(m_pProxyBox);
    proxyForm->addRow(tr("Pro&xy:"), m_pProxy);
    proxyForm->addRow(tr("Po&rt:"), m_pProxyPort);
    proxyForm->addRow(tr("Proxy &Timeout:"), m_pProxyTimeout);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pNote);
    layout->addWidget(m_pUsePublic);
    layout->addWidget(m_pServerBox);
    layout->addWidget(m_pUseProxy);
    layout->addWidget(m_pProxyBox);
    layout->addStretch(1);

    // clicked reports user clicks but not setChecked, which is why Show has to call ApplyEnabling
    // itself.
    connect(m_pUsePublic, &QCheckBox::clicked, this, &CProxyPage::ApplyEnabling);
    connect(m_pUseProxy, &QCheckBox::clicked, this, &CProxyPage::ApplyEnabling);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pUsePublic, m_pServer, m_pServerPort,
                                                      m_pUseProxy, m_pProxy, m_pProxyPort,
                                                      m_pProxyTimeout})
        Watch(w);
}

void CProxyPage::Load()
{
    m_loaded = m_prefs.LoadConnection();
    Show(m_loaded);
    const QString fixed = m_prefs.CommandLineServer();
    m_pNote->setText(PrefsText::CommandLineServer(fixed));
    // The note takes up room only when a server was given on the command line.
    m_pNote->setVisible(!fixed.isEmpty());
}

void CProxyPage::Show(const ConnectionValues& v)
{
    m_pUsePublic->setChecked(v.usePublic);
    m_pServer->setText(v.server);
    m_pServerPort->setText(QString::number(v.serverPort));
    m_pUseProxy->setChecked(v.useProxy);
    m_pProxy->setText(v.proxy);
    m_pProxyPort->setText(QString::number(v.proxyPort));
    m_pProxyTimeout->setText(QString::number(v.proxyTimeout));
    // Must come after both setChecked calls, because the enabling is derived from the boxes' new
    // state.
    ApplyEnabling();
}

// The server fields are open when the public server is not used, the proxy fields when the proxy
// is used; the two groups do not depend on each other.
void CProxyPage::ApplyEnabling()
{
    // The group boxes carry their labels and fields with them.
    m_pServerBox->setEnabled(!m_pUsePublic->isChecked());
    m_pProxyBox->setEnabled(m_pUseProxy->isChecked());
}

void CProxyPage::Defaults()
{
    // Only the widgets change here; nothing reaches the controller until Save.
    Show(CPrefsController::DefaultConnection());
    emit changed();
}

std::optional<CPrefPage::Invalid> CProxyPage::Validate() const
{
    // A field the user cannot reach now is not held against the sheet; it keeps its value.
    if (m_pServerBox->isEnabled()) {
        if (auto bad = CheckNumber(m_pServerPort, NumberField::ServerPort, m_loaded.serverPort))
            return bad;
    }
    // Example: with the public server ticked and the proxy ticked, the server port is skipped,
    // then the proxy port and the timeout are checked in that order.
    if (m_pProxyBox->isEnabled()) {
        if (auto bad = CheckNumber(m_pProxyPort, NumberField::ProxyPort, m_loaded.proxyPort))
            return bad;
        if (auto bad = CheckNumber(m_pProxyTimeout, NumberField::ProxyTimeout,
                                   m_loaded.proxyTimeout))
            return bad;
    }
    return std::nullopt;
}

// Reads greyed fields too, so a server typed before ticking the public server box is still saved.
// Spaces around the server and proxy names are dropped.
ConnectionValues CProxyPage::Current() const
{
    ConnectionValues v;
    v.usePublic = m_pUsePublic->isChecked();
    v.server = m_pServer->text().trimmed();
    v.serverPort = NumberIn(m_pServerPort, NumberField::ServerPort, m_loaded.serverPort);
    v.useProxy = m_pUseProxy->isChecked();
    v.proxy = m_pProxy->text().trimmed();
    v.proxyPort = NumberIn(m_pProxyPort, NumberField::ProxyPort, m_loaded.proxyPort);
    v.proxyTimeout = NumberIn(m_pProxyTimeout, NumberField::ProxyTimeout, m_loaded.proxyTimeout);
    return v;
}

// The packet list is not used: these settings go straight to the controller.
void CProxyPage::Save(PrefPackets&)
{
    m_prefs.SaveConnection(Current());
}
