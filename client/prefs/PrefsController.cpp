/*
 * Reads the pages' values from the session, the contact list, the local settings and the main
 * window, and spreads confirmed values back. The Save functions apply a page's values locally and,
 * except for the connection settings, can also append server packets to a vector the caller owns.
 * None of them posts that vector: OpenPreferences receives the packets when the sheet returns and
 * hands them to the session as one batch, or drops them when the sign-on did not last. Each packet
 * is appended at the end, so the order of the Save calls decides the order of the batch.
 */
#include "prefs/PrefsController.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/EventSound.h"
#include "core/SettingsStore.h"
#include "prefs/PrefsUi.h"
#include "session/SessionLink.h"

using namespace PrefsRules;

namespace {

// Serves both the current values and the defaults: LoadIncoming passes a snapshot of the session,
// DefaultIncoming a freshly constructed CSessionPrefs. A field added here also needs an entry in
// IncomingLongPairs or IncomingStringPairs, or it would be shown but not saved.
IncomingValues IncomingFrom(const CSessionPrefs& prefs)
{
    IncomingValues v;
    // Switches are stored as numbers, and anything but 0 counts as on. A stored 2 reads as true
    // here and goes back as 1 from IncomingLongPairs.
    v.popupMessages = prefs.Get(LongPref::PopupMessages) != 0;
    v.closeOnReply = prefs.Get(LongPref::CloseOnReply) != 0;
    v.font = prefs.Get(StringPref::MessageFont);
    v.fontSize = prefs.Get(LongPref::MessageFontSize);
    v.width = prefs.Get(LongPref::MessageWidth);
    v.location = prefs.Get(LongPref::NewMessageLocation);
    return v;
}

// The reading half of MiscLongPairs, which turns the same five switches back into 1 or 0; the two
// have to name the same preferences.
MiscValues MiscFrom(const CSessionPrefs& prefs)
{
    MiscValues v;
    v.showInWhoOnline = prefs.Get(LongPref::ShowInWhoOnline) != 0;
    v.showIp = prefs.Get(LongPref::ShowIp) != 0;
    v.alwaysAcceptChat = prefs.Get(LongPref::AlwaysAcceptChat) != 0;
    v.askToSaveConf = prefs.Get(LongPref::AskToSaveConf) != 0;
    v.askBeforeExit = prefs.Get(LongPref::AskBeforeExit) != 0;
    return v;
}

} // namespace

// Only references are kept, so all five services must outlive the controller.
CPrefsController::CPrefsController(const Services& services)
    : m_session(services.session), m_contacts(services.contacts), m_settings(services.settings),
      m_sounds(services.sounds), m_ui(services.ui)
{
}

void CPrefsController::OpenPreferences()
{
    // Taken before the sheet opens, because the state can change while it is up. Both readings
    // must be true, so signing on with the sheet already open does not let its packets through.
    const bool signedOn = IsSignedOn();
    PrefPackets packets = m_ui.RunPrefSheet(*this);
    // A session that ended while the sheet was up (KILL, sign-off) takes nothing more: its
    // packets would wait for the next sign-on and go out ahead of its announce, and the wait
    // would never end. What the pages wrote locally stays written.
    if (packets.empty() || !signedOn || !m_session.IsSignedOn())
        return;
    // The vector holds unique_ptr elements and cannot be copied, so it has to be moved.
    m_session.PostBatch(std::move(packets));
}

CSessionPrefs CPrefsController::SessionPrefs() const
{
    CSessionPrefs prefs;
    // The casts rely on the preference enums running without gaps from 0 to their count minus one.
    for (std::size_t i = 0; i < kLongPrefCount; ++i)
        prefs.Set(LongPref(i), m_session.GetPref(LongPref(i)));
    for (std::size_t i = 0; i < kStringPrefCount; ++i)
        prefs.Set(StringPref(i), m_session.GetPref(StringPref(i)));
    return prefs;
}

bool CPrefsController::IsSignedOn() const
{
    return m_session.IsSignedOn();
}

// --- What the pages show -------------------------------------------------------------------------

UserFields CPrefsController::LoadUser() const
{
    const CUserProfile& p = m_session.OwnProfile();
    UserFields f;
    // A profile without an email falls back to the session's own user email, so the field is empty
    // only when both are.
    f.email = p.m_strEmail.isEmpty() ? m_session.UserEmail() : p.m_strEmail;
    // Taken from the session, not from the profile's copy; SaveUser and SavePersonal write the
    // session's nickname into the profile for the same reason.
    f.nickname = m_session.OwnNickname();
    f.firstName = p.m_strFirstName;
    f.lastName = p.m_strLastName;
    f.gender = p.m_strGender;
    f.age = p.m_nAge;
    f.homePage = p.m_strHomePage;
    f.company = p.m_strCompany;
    f.city = p.m_strCity;
    f.state = p.m_strState;
    f.country = p.m_strCountry;
    return f;
}

PersonalFields CPrefsController::LoadPersonal() const
{
    // The texts are matched by position, and as all three are strings, swapping two would still
    // compile. The comment is the one that lives in the profile.
    return {m_session.OwnPersonalMessage(), m_session.OwnProfile().m_strComment,
            m_session.OwnAwayMessage()};
}

IncomingValues CPrefsController::LoadIncoming() const
{
    return IncomingFrom(SessionPrefs());
}

QStringList CPrefsController::LoadBlockList() const
{
    return m_contacts.GetBlockList();
}

GeneralValues CPrefsController::LoadGeneral() const
{
    GeneralValues v;
    // Font, size and layer come from the window as it looks now, not from the session's
    // preferences, so they are right while signed off too.
    const MainWindowLook look = m_ui.CurrentMainWindowLook();
    v.font = look.font;
    v.fontSize = look.fontSize;
    v.alwaysOnTop = look.alwaysOnTop;
    v.idleTimeout = m_session.GetPref(LongPref::IdleTimeout);
    v.savePassword = m_settings.Get(SettingKey::SavePassword) != 0;
    v.autoLogon = m_settings.Get(SettingKey::AutoLogon) != 0;
    // One row per sound event. The row carries no setting keys, only the event's name, by which
    // SaveGeneral finds the keys again.
    for (const SoundEventInfo& info : SoundEvents())
        v.sounds.append({QString::fromLatin1(info.name), m_settings.Get(info.soundKey),
                         m_settings.Get(info.switchKey) != 0});
    return v;
}

ConnectionValues CPrefsController::LoadConnection() const
{
    ConnectionValues v;
    v.usePublic = m_settings.Get(SettingKey::UsePublic) != 0;
    v.server = m_settings.Get(SettingKey::DefaultServer);
    // The fallback is given explicitly as kShownServerPort, the same number DefaultConnection
    // resets to, instead of the key's own default.
    v.serverPort = m_settings.GetInt(SettingKey::DefaultServerPort.section,
                                     QLatin1String(SettingKey::DefaultServerPort.key),
                                     SettingKey::kShownServerPort);
    v.useProxy = m_settings.Get(SettingKey::UseProxy) != 0;
    v.proxy = m_settings.Get(SettingKey::Proxy);
    v.proxyPort = m_settings.Get(SettingKey::Port);
    v.proxyTimeout = m_settings.Get(SettingKey::ProxyTimeout);
    return v;
}

MiscValues CPrefsController::LoadMisc() const
{
    return MiscFrom(SessionPrefs());
}

QString CPrefsController::CommandLineServer() const
{
    const ServerAddress& server = m_session.FixedServer();
    return server.IsValid() ? server.ToString() : QString();
}

IncomingValues CPrefsController::DefaultIncoming()
{
    // The values the session assumes until the server's lists arrive.
    return IncomingFrom(CSessionPrefs());
}

GeneralValues CPrefsController::DefaultGeneral(const GeneralValues& current, bool signedOn)
{
    // Starting from the current values keeps the main-window group and the idle timeout untouched
    // while signed off. With a font size of 12 on the page, a reset then still returns 12, while
    // the login switches and sounds go to their defaults.
    GeneralValues v = current;
    if (signedOn) {
        const CSessionPrefs prefs;
        v.font = prefs.Get(StringPref::MainWndFont);
        v.fontSize = prefs.Get(LongPref::MainWndFontSize);
        v.alwaysOnTop = prefs.Get(LongPref::AlwaysOnTop) != 0;
        v.idleTimeout = prefs.Get(LongPref::IdleTimeout);
    }
    v.savePassword = SettingKey::SavePassword.def != 0;
    v.autoLogon = SettingKey::AutoLogon.def != 0;
    // The copied rows must go first, or the default rows would be appended after them and each
    // event would appear twice.
    v.sounds.clear();
    for (const SoundEventInfo& info : SoundEvents())
        v.sounds.append({QString::fromLatin1(info.name), QString::fromLatin1(info.soundKey.def),
                         info.switchKey.def != 0});
    return v;
}

ConnectionValues CPrefsController::DefaultConnection()
{
    ConnectionValues v;
    v.usePublic = SettingKey::UsePublic.def != 0;
    v.server = QString::fromLatin1(SettingKey::DefaultServer.def);
    v.serverPort = SettingKey::kShownServerPort;
    v.useProxy = SettingKey::UseProxy.def != 0;
    v.proxy = QString::fromLatin1(SettingKey::Proxy.def);
    v.proxyPort = SettingKey::Port.def;
    v.proxyTimeout = SettingKey::ProxyTimeout.def;
    return v;
}

MiscValues CPrefsController::DefaultMisc()
{
    return MiscFrom(CSessionPrefs());
}

// --- Confirming ----------------------------------------------------------------------------------

void CPrefsController::SaveUser(const UserFields& f, PrefPackets& packets)
{
    // Built from the fields as typed, so an empty nickname travels as an empty text; only the
    // local profile below gets the substitute.
    packets.push_back(NewUserInfo::FromUserPage(f).MakePacket());
    // A full copy is changed and handed back whole, so what is not assigned here, such as the
    // comment, survives.
    CUserProfile profile = m_session.OwnProfile();
    profile.m_strEmail = f.email;
    // The server keeps its nickname when the field is left empty; so does the session.
    profile.m_strNickname = f.nickname.trimmed().isEmpty() ? m_session.OwnNickname() : f.nickname;
    profile.m_nAge = f.age;
    profile.m_strCity = f.city;
    profile.m_strCompany = f.company;
    profile.m_strCountry = f.country;
    profile.m_strFirstName = f.firstName;
    profile.m_strLastName = f.lastName;
    profile.m_strState = f.state;
    profile.m_strHomePage = f.homePage;
    profile.m_strGender = f.gender;
    // The texts of the "Personal" page stay as the session holds them.
    profile.m_strAwayMessage = m_session.OwnAwayMessage();
    profile.m_strPersonalMessage = m_session.OwnPersonalMessage();
    m_session.SetOwnProfile(profile);
}

void CPrefsController::SavePersonal(const PersonalFields& f, PrefPackets& packets)
{
    packets.push_back(NewUserInfo::FromPersonalPage(f).MakePacket());
    CUserProfile profile = m_session.OwnProfile();
    // The email, names and other details stay as the copied profile has them; only the nickname is
    // refreshed from the session.
    profile.m_strNickname = m_session.OwnNickname();
    profile.m_strAwayMessage = f.awayMessage;
    profile.m_strPersonalMessage = f.personalMessage;
    profile.m_strComment = f.comment;
    m_session.SetOwnProfile(profile);
}

void CPrefsController::SaveIncoming(const IncomingValues& v, PrefPackets& packets)
{
    // One list feeds both the setters and the packet, so the two cannot differ in content or
    // order.
    const LongPairs longs = IncomingLongPairs(v);
    // "Popup Messages" goes through its setter (sent at once, the menu's check follows).
    for (const auto& [pref, value] : longs)
        m_session.SetPref(pref, value);
    for (const auto& [pref, value] : IncomingStringPairs(v))
        m_session.SetPref(pref, value);
    packets.push_back(MakeLongPrefs(longs));
    packets.push_back(MakeStringPrefs(IncomingStringPairs(v)));
}

void CPrefsController::SaveBlockList(const CBlockListEdit& edit, PrefPackets& packets)
{
    // The model tells the server of each address at once; the batch says it all again.
    for (const QString& address : edit.PendingDeletes())
        m_contacts.UnblockContact(address);
    // Added even when nothing was deleted, as is the ADDBLOCKED packet below. A caller that wants
    // nothing sent for an untouched list has to test IsChanged first.
    packets.push_back(edit.MakeDeleteBlocked());
    for (const QString& address : edit.PendingAdds())
        m_contacts.BlockContact(address, true);
    packets.push_back(edit.MakeAddBlocked());
}

void CPrefsController::SaveGeneral(const GeneralValues& v, bool signedOnAtOpen,
                                   PrefPackets& packets)
{
    // Judged by the state when the sheet opened, since that decided whether the page offered these
    // values. The local settings below are written in either case.
    if (signedOnAtOpen) {
        packets.push_back(MakeLongPrefs(GeneralLongPairs(v)));
        packets.push_back(MakeStringPrefs(GeneralStringPairs(v)));
        // At once: the main window's layer and font, and the idle timeout.
        m_session.SetPref(LongPref::AlwaysOnTop, v.alwaysOnTop ? 1 : 0);
        m_session.SetPref(StringPref::MainWndFont, v.font);
        m_session.SetPref(LongPref::MainWndFontSize, v.fontSize);
        m_session.SetPref(LongPref::IdleTimeout, v.idleTimeout);
    }
    CSettingsWriter writer(m_settings);
    // Rows are matched by name, not position, so their order does not matter; a row whose name
    // fits no event is not written.
    for (const SoundRow& row : v.sounds) {
        for (const SoundEventInfo& info : SoundEvents()) {
            if (row.name == QLatin1String(info.name)) {
                writer.Set(info.soundKey, row.path);
                writer.Set(info.switchKey, row.enabled ? 1 : 0);
            }
        }
    }
    writer.Set(SettingKey::SavePassword, v.savePassword ? 1 : 0);
    writer.Set(SettingKey::AutoLogon, v.autoLogon ? 1 : 0);
}

void CPrefsController::SaveConnection(const ConnectionValues& v)
{
    {
        CSettingsWriter writer(m_settings);
        writer.Set(SettingKey::UsePublic, v.usePublic ? 1 : 0);
        writer.Set(SettingKey::DefaultServer, v.server);
        writer.Set(SettingKey::DefaultServerPort, v.serverPort);
        writer.Set(SettingKey::UseProxy, v.useProxy ? 1 : 0);
        writer.Set(SettingKey::Proxy, v.proxy);
        writer.Set(SettingKey::Port, v.proxyPort);
        writer.Set(SettingKey::ProxyTimeout, v.proxyTimeout);
    } // on disk before the keep-alive reads it
    // The timeout just saved is the number of seconds between PINGs, so a running keep-alive has
    // to start over to use it.
    if (m_session.IsSignedOn())
        m_session.RestartKeepAlive();
    // Done whether signed on or not. With the proxy switched off this passes an empty host and -1,
    // so turning it off is reported as well.
    m_ui.SetAdvertisingProxy(MakeAdvertisingProxy(v));
}

void CPrefsController::SaveMisc(const MiscValues& v, PrefPackets& packets)
{
    const LongPairs pairs = MiscLongPairs(v);
    for (const auto& [pref, value] : pairs)
        m_session.SetPref(pref, value); // each sent at once while signed on
    // Repeats the values the setters have just been given, as one packet in the batch.
    packets.push_back(MakeLongPrefs(pairs));
}

void CPrefsController::TestSound(const QString& path)
{
    // The path comes from the caller, not from the settings, so a sound can be tried before it is
    // saved. A path that resolves to no file gives a beep instead of silence.
    const QString file = ResolveSoundFile(path);
    if (file.isEmpty())
        m_sounds.Beep();
    else
        m_sounds.PlayFile(file);
}
