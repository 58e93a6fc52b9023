#pragma once

// "Welcome!": the first start's proxy settings, detected from the environment's http_proxy.
// OK stores "UseProxy", and with "Use Proxy" ticked also "Proxy" and "Port"; Cancel stores
// nothing.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

class CSettingsStore;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CWelcomeDlg : public CBaseDlg
{
    Q_OBJECT
public:
    // proxyEnv: the http_proxy value of the environment (empty when unset).
    CWelcomeDlg(const CSettingsStore& settings, const QString& proxyEnv, QWidget* parent = nullptr);

    QCheckBox* UseProxyBox() const { return m_pUseProxy; }
    QLineEdit* ProxyEdit() const { return m_pProxy; }
    QSpinBox* PortEdit() const { return m_pPort; }
    QGroupBox* ProxyGroup() const { return m_pGroup; }

public Q_SLOTS:
    void accept() override;

private:
    void EnableProxyControls(bool on);

    const CSettingsStore& m_settings;
    QCheckBox* m_pUseProxy = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QLabel* m_pProxyLabel = nullptr;
    QLineEdit* m_pProxy = nullptr;
    QLabel* m_pPortLabel = nullptr;
    QSpinBox* m_pPort = nullptr;
};
