#pragma once

// The preferences sheet's behaviour without its windows. The main window's "&Preferences" asks
// it to open the sheet; each page reads what it shows from here when first shown and hands its
// values back here when the sheet ends with OK, which writes them to the local settings, the
// session's copies and the contact list, and adds the packets for the server. The packets go
// to the session's batch once the sheet has closed.
//
// Core only: the sheet is reached through IPrefsUi.

#include "prefs/PrefsRules.h"
#include "prefs/PrefsValues.h"
#include "session/SessionPrefs.h"

#include <QString>

class CContactList;
class CSettingsStore;
class IPrefsUi;
class ISessionLink;
class ISoundPlayer;

class CPrefsController
{
public:
    struct Services
    {
        ISessionLink& session;
        CContactList& contacts;
        CSettingsStore& settings;
        ISoundPlayer& sounds;
        IPrefsUi& ui;
    };

    explicit CPrefsController(const Services& services);

    // The menu item: the sheet, then its packets through the session's batch (nothing is sent,
    // and no wait shown, when there are none).
    void OpenPreferences();

    // Whether the user is signed on now: the sheet shows all pages then, and "General" its
    // main-window group.
    bool IsSignedOn() const;
    QList<PrefsRules::PrefPage> Pages() const { return PrefsRules::SheetPages(IsSignedOn()); }

    // --- What the pages show -----------------------------------------------------------------
    UserFields LoadUser() const;
    PersonalFields LoadPersonal() const;
    IncomingValues LoadIncoming() const;
    QStringList LoadBlockList() const;
    GeneralValues LoadGeneral() const;
    ConnectionValues LoadConnection() const;
    MiscValues LoadMisc() const;
    // The server of the command line's --server as "host:port", or empty: the Connection page
    // says that this run uses it.
    QString CommandLineServer() const;
    // The defaults a page resets to.
    static IncomingValues DefaultIncoming();
    static GeneralValues DefaultGeneral(const GeneralValues& current, bool signedOn);
    static ConnectionValues DefaultConnection();
    static MiscValues DefaultMisc();

    // --- Confirming a page (the sheet ended with OK and the page was shown) ----------------------
    void SaveUser(const UserFields& fields, PrefPackets& packets);
    void SavePersonal(const PersonalFields& fields, PrefPackets& packets);
    void SaveIncoming(const IncomingValues& values, PrefPackets& packets);
    void SaveBlockList(const PrefsRules::CBlockListEdit& edit, PrefPackets& packets);
    // signedOnAtOpen: the server preferences are written only when the sheet opened signed on.
    void SaveGeneral(const GeneralValues& values, bool signedOnAtOpen, PrefPackets& packets);
    void SaveConnection(const ConnectionValues& values);
    void SaveMisc(const MiscValues& values, PrefPackets& packets);

    // "Test Sound. . .": plays the row's file as the event would (without waiting).
    void TestSound(const QString& path);

private:
    // The session's values as they are now.
    CSessionPrefs SessionPrefs() const;

    ISessionLink& m_session;
    CContactList& m_contacts;
    CSettingsStore& m_settings;
    ISoundPlayer& m_sounds;
    IPrefsUi& m_ui;
};
