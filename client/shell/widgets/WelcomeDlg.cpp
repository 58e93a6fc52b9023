/*
 * Offers the proxy settings and writes them to the settings store on OK. The constructor parses
 * the environment's proxy value, fills the inputs from it and hands a detected proxy to CAniGIF at
 * once, before OK is pressed. From then on the check box enables or disables the proxy inputs, and
 * accept() reads it again to decide which keys to write.
 */
#include "shell/widgets/WelcomeDlg.h"

#include "shell/widgets/AniGIF.h"
#include "shell/MainWindowRules.h"
#include "core/SettingsStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CWelcomeDlg::CWelcomeDlg(const CSettingsStore& settings, const QString& proxyEnv, QWidget* parent)
    : CBaseDlg(parent), m_settings(settings)
{
    setWindowTitle(tr("Welcome!"));
    auto* layout = new QVBoxLayout(this);
    auto text = [this, layout](const QString& s) {
        auto* label = new QLabel(s, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    text(tr("Welcome to Quorvantis! We hope you enjoy this quick and reliable instant messenger. "
            "Before you begin you must configure Quorvantis for your network and then sign up if "
            "you are a new user."))
        ->setMinimumWidth(400);
    text(tr("Below are the detected proxy settings. Quorvantis uses an HTTP proxy to connect to "
            "its server outside your firewall. Make sure these settings match those of your web "
            "browser. If you are not sure if you have a proxy, check with your network "
            "administrator."));
    text(tr("NOTE: Most people connecting via ISPs such as AOL or Netcom do not have a proxy "
            "setting. Those from within a corporation most likely do."));

    m_pUseProxy = new QCheckBox(tr("&Use Proxy"), this);
    layout->addWidget(m_pUseProxy);
    m_pGroup = new QGroupBox(tr("Proxy"), this);
    auto* form = new QFormLayout(m_pGroup);
    m_pProxy = new QLineEdit(m_pGroup);
    m_pPort = new QSpinBox(m_pGroup);
    m_pPort->setRange(0, 65535);
    m_pProxyLabel = new QLabel(tr("HTTP Proxy &Server:"), m_pGroup);
    // These labels are built by hand, so the buddy has to be set here for the "&" letter to reach
    // the input. They are kept as members so that they can be greyed with the inputs.
    m_pProxyLabel->setBuddy(m_pProxy);
    m_pPortLabel = new QLabel(tr("HTTP Proxy &Port:"), m_pGroup);
    m_pPortLabel->setBuddy(m_pPort);
    form->addRow(m_pProxyLabel, m_pProxy);
    form->addRow(m_pPortLabel, m_pPort);
    layout->addWidget(m_pGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWelcomeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The browser's proxy, as the environment names it.
    const auto detected = MainWindowRules::ParseHttpProxy(proxyEnv);
    // Without a detected proxy the port comes from the settings, while the server stays empty and
    // the check box unticked.
    m_pPort->setValue(detected ? detected->port : m_settings.Get(SettingKey::Port));
    if (detected) {
        m_pProxy->setText(detected->host);
        CAniGIF::SetAdvertisingProxy(detected->host, detected->port);
    }
    m_pUseProxy->setChecked(detected.has_value());
    // Called directly because toggled is not connected yet, and would not fire anyway when the box
    // stays unticked; without this the inputs would start enabled.
    EnableProxyControls(m_pUseProxy->isChecked());
    connect(m_pUseProxy, &QCheckBox::toggled, this, &CWelcomeDlg::EnableProxyControls);
}

void CWelcomeDlg::EnableProxyControls(bool on)
{
    // A child disabled by its own call stays disabled when its group is enabled again, so both
    // directions must go through the same list. The casts give the braced list one element type.
    for (QWidget* w : {static_cast<QWidget*>(m_pGroup), static_cast<QWidget*>(m_pProxyLabel),
                       static_cast<QWidget*>(m_pProxy), static_cast<QWidget*>(m_pPortLabel),
                       static_cast<QWidget*>(m_pPort)})
        w->setEnabled(on);
}

void CWelcomeDlg::accept()
{
    {
        // The inner block ends the writer's life before the dialog closes as accepted.
        CSettingsWriter writer(m_settings);
        // With the box unticked, the stored server and port are left as they were and only the
        // flag becomes 0.
        if (m_pUseProxy->isChecked()) {
            writer.Set(SettingKey::Proxy, m_pProxy->text().trimmed());
            writer.Set(SettingKey::Port, m_pPort->value());
        }
        writer.Set(SettingKey::UseProxy, m_pUseProxy->isChecked() ? 1 : 0);
    }
    CBaseDlg::accept();
}
