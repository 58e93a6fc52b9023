#pragma once

// The widget layer's side of the core object: it implements IClientUi with the main window
// (the session's screen), the messaging windows, the contact commands' questions and windows,
// and the preferences sheet. It is made before the core object, which draws through it, and attached to it once
// the core object stands; the windows reach the core only after that. Its windows go when it
// goes, before the core object.

#include <QtWidgets/qtwidgetsglobal.h>

#include "app/ClientUi.h"
#include "contacts/widgets/ContactCommandUi.h"
#include "prefs/PrefsUi.h"

#include <memory>

class CMainDlg;
class CMessagingWindows;
class CQuorvantisClient;
struct MainDlgServices;

class CWidgetUi : public IClientUi, private CContactCommandUi, private IPrefsUi
{
public:
    // The main window is made with owner as its owner (the program's hidden window).
    CWidgetUi(const MainDlgServices& services, QWidget* owner = nullptr);
    ~CWidgetUi() override;

    void Attach(CQuorvantisClient& client);

    CMainDlg* MainWindow() const { return m_pMainDlg; }
    CMessagingWindows& Messaging() { return *m_pMessaging; }

    // IClientUi
    ISessionUi& SessionUi() override;
    IMessagingUi& MessagingUi() override;
    IContactCommandUi& ContactCommandUi() override { return *this; }
    IPrefsUi& PrefsUi() override { return *this; }

private:
    // The windows the contact commands open.
    bool Offers(ContactWindow window) const override;
    bool HasComposer() const override;
    void AddToComposer(const QString& email, const QString& nickname) override;
    void NewComposer(const QString& startText, const QList<ContactInfo>& recipients) override;
    void ViewLog(const QString& email, const QString& nickname) override;
    void ViewInfo(const QString& email, const QString& nickname) override;
    void ShowHeldMessages(const QString& email) override;
    QString OpenConference(const QString& title) override;
    void StartSending(const QString& email, const QString& nickname,
                      const QStringList& paths) override;
    void SendGroup(const GroupSnapshot& group) override;
    void OpenConferenceCenter() override;
    void OpenContactEditor(bool find) override;

    // The preferences sheet over the main window.
    PrefPackets RunPrefSheet(CPrefsController& prefs) override;
    MainWindowLook CurrentMainWindowLook() const override;
    void SetAdvertisingProxy(const PrefsRules::AdvertisingProxy& proxy) override;

    CMainDlg* m_pMainDlg = nullptr; // until it is destroyed
    std::unique_ptr<CMessagingWindows> m_pMessaging;
    CQuorvantisClient* m_pClient = nullptr;
};
