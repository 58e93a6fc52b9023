#pragma once

// The widget layer's side of the core object: it implements IClientUi with the main window
// (the session's screen), the messaging windows, the conference windows, the contact
// commands' questions and windows, the contact list editor's windows and the preferences sheet,
// and gives the conference windows what they open elsewhere. It is made before the core object, which draws through it, and attached to it once
// the core object stands; the windows reach the core only after that. Its windows go when it
// goes, before the core object.

#include <QtWidgets/qtwidgetsglobal.h>

#include "app/ClientUi.h"
#include "conference/widgets/ConferenceDesk.h"
#include "contacts/widgets/ContactCommandUi.h"
#include "contacts/widgets/ContactEditorWindows.h"
#include "prefs/PrefsUi.h"

#include <memory>

class CConferenceWindows;
class CFileTransferWindows;
class CMainDlg;
class CMessagingWindows;
class CQuorvantisClient;
struct MainDlgServices;

class CWidgetUi : public IClientUi,
                  private CContactCommandUi,
                  private CContactEditorWindows,
                  private IConferenceDesk,
                  private IPrefsUi
{
public:
    // The main window is made with owner as its owner (the program's hidden window).
    CWidgetUi(const MainDlgServices& services, QWidget* owner = nullptr);
    ~CWidgetUi() override;

    void Attach(CQuorvantisClient& client);

    CMainDlg* MainWindow() const { return m_pMainDlg; }
    CMessagingWindows& Messaging() { return *m_pMessaging; }
    CConferenceWindows& Conferences() { return *m_pConferences; }
    CFileTransferWindows& Transfers() { return *m_pTransfers; }

    // IClientUi
    ISessionUi& SessionUi() override;
    IMessagingUi& MessagingUi() override;
    IContactCommandUi& ContactCommandUi() override { return *this; }
    IContactEditorUi& ContactEditorUi() override { return *this; }
    IPrefsUi& PrefsUi() override { return *this; }
    IConferenceUi& ConferenceUi() override;
    IFileTransferUi& FileTransferUi() override;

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

    // The editor's find window is the messaging one.
    void RunFind(IEditorBinding& editor) override;

    // What the conference windows open elsewhere.
    ConferencePersons OnlineContacts() override;
    void OpenComposer(const QString& email, const QString& nickname) override;
    void OpenUserInfo(const QString& email, const QString& nickname, QWidget* owner) override;
    void AddToContactList(const QString& email, const QString& nickname, QWidget* owner) override;

    CMainDlg* m_pMainDlg = nullptr; // until it is destroyed
    std::unique_ptr<CMessagingWindows> m_pMessaging;
    std::unique_ptr<CConferenceWindows> m_pConferences;
    std::unique_ptr<CFileTransferWindows> m_pTransfers;
    CQuorvantisClient* m_pClient = nullptr;
};
