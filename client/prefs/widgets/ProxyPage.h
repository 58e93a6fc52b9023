/*
 * Declares the connection page, which holds its widgets beside a copy of the values last loaded
 * and finds changes by comparing the two. The accessors hand out the page's own widgets, which
 * remain owned by the page.
 */
#pragma once

// "Connection": the server the client signs on to and the proxy it goes through (local
// settings, used from the next connection on).

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsValues.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CProxyPage : public CPrefPage
{
    Q_OBJECT
public:
    // Longest proxy text in characters. QLineEdit applies the limit to text set by code as well,
    // so 60 characters would be cut to 50.
    static constexpr int kMaxProxyLength = 50;

    explicit CProxyPage(CPrefsController& prefs, QWidget* parent = nullptr);

    std::optional<Invalid> Validate() const override;
    void Save(PrefPackets& packets) override;
    // Compares values rather than noting edits, so typing a new port and then restoring the old
    // one counts as unchanged.
    bool IsChanged() const override { return Current() != m_loaded; }
    bool HasDefaults() const override { return true; }
    void Defaults() override;

    ConnectionValues Current() const;
    QCheckBox* UsePublicBox() const { return m_pUsePublic; }
    QLineEdit* ServerEdit() const { return m_pServer; }
    QLineEdit* ServerPortEdit() const { return m_pServerPort; }
    QCheckBox* UseProxyBox() const { return m_pUseProxy; }
    QLineEdit* ProxyEdit() const { return m_pProxy; }
    QLineEdit* ProxyPortEdit() const { return m_pProxyPort; }
    QLineEdit* ProxyTimeoutEdit() const { return m_pProxyTimeout; }
    QLabel* CommandLineNote() const { return m_pNote; }

protected:
    void Load() override;

private:
    // Fills the widgets without touching m_loaded, so that both Load and Defaults can use it.
    void Show(const ConnectionValues& v);
    void ApplyEnabling();

    QLabel* m_pNote = nullptr;
    QCheckBox* m_pUsePublic = nullptr;
    QGroupBox* m_pServerBox = nullptr;
    QLineEdit* m_pServer = nullptr;
    QLineEdit* m_pServerPort = nullptr;
    QCheckBox* m_pUseProxy = nullptr;
    QGroupBox* m_pProxyBox = nullptr;
    QLineEdit* m_pProxy = nullptr;
    QLineEdit* m_pProxyPort = nullptr;
    QLineEdit* m_pProxyTimeout = nullptr;
    // Set only by Load; it is the base for IsChanged and for the number checks.
    ConnectionValues m_loaded;
};
