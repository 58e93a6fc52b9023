/*
 * Turns page values into packets for the server and decides the questions the pages share, such as
 * number ranges and linked boxes. The functions keep no state: they take values and return new
 * ones, and a built packet belongs to the caller, who has to send it. CBlockListEdit is the
 * exception, as it gathers additions and deletions over one visit and builds its two packets from
 * what is left of them. NEWUSERINFO identifies its fields by position alone, while the preference
 * lists send a name before each value.
 */
#include "prefs/PrefsRules.h"

#include "Packet.h"
#include "prefs/PrefsTexts.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kServer = QStringLiteral("SERVER");

// Returns a packet with nothing but its header; the callers append the parameters, and their order
// is the order on the wire.
std::unique_ptr<Packet> MakeServerPacket(const QString& command)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(kServer, command);
    return packet;
}

bool SameAddress(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives the first match in any letter case, or -1. "Bo@x" finds an entry "bo@X".
qsizetype IndexOfAddress(const QStringList& list, const QString& address)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (SameAddress(list.at(i), address))
            return i;
    }
    return -1;
}

void SortLikeListBox(QStringList& list)
{
    // The comparison goes by case-folded character codes, not by the user's locale. Being stable,
    // the sort leaves entries that differ only in case in their earlier order.
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// Both ends are allowed values.
struct NumberRange
{
    qint32 low;
    qint32 high;
};

NumberRange RangeOf(PrefsRules::NumberField field)
{
    using PrefsRules::NumberField;
    // There is no default label, so a compiler can warn when a new field has no range. The {0, 0}
    // after the switch would accept nothing but 0.
    switch (field) {
    case NumberField::Age:
        // Starting at 0 keeps kAgeNoChange (-1) from being entered as an age.
        return {0, 150};
    case NumberField::MessageWidth:
        return {50, 5000}; // pixels of a message window
    case NumberField::IdleTimeout:
        return {0, 99999}; // minutes
    case NumberField::ServerPort:
    case NumberField::ProxyPort:
        return {1, 65535};
    case NumberField::ProxyTimeout:
        return {1, 86400}; // seconds between PINGs: at least one, at most a day
    }
    return {0, 0};
}

} // namespace

namespace PrefsRules {

QList<PrefPage> SheetPages(bool signedOn)
{
    // These two pages can be confirmed without a server: SaveConnection builds no packets, and
    // SaveGeneral skips its own when the sheet opened signed off.
    if (!signedOn)
        return {PrefPage::General, PrefPage::Connection};
    return {PrefPage::General,   PrefPage::Incoming,   PrefPage::User, PrefPage::Personal,
            PrefPage::BlockList, PrefPage::Connection, PrefPage::Misc};
}

// --- NEWUSERINFO -------------------------------------------------------------------------------

QString NoChange()
{
    // Not the same as an empty text, which is sent as the field's new, empty value.
    return QStringLiteral("<no change>");
}

NewUserInfo NewUserInfo::FromUserPage(const UserFields& f)
{
    // Every field of the page is copied, edited or not, so the packet restates the whole page and
    // not just the changes.
    NewUserInfo info;
    info.email = f.email;
    info.nickname = f.nickname;
    info.city = f.city;
    info.state = f.state;
    info.country = f.country;
    info.age = f.age;
    info.firstName = f.firstName;
    info.lastName = f.lastName;
    info.homePage = f.homePage;
    info.company = f.company;
    info.gender = f.gender;
    return info;
}

NewUserInfo NewUserInfo::FromPersonalPage(const PersonalFields& f)
{
    // The other eleven positions keep their initial "<no change>" or -1.
    NewUserInfo info;
    info.awayMessage = f.awayMessage;
    info.personalMessage = f.personalMessage;
    info.comment = f.comment;
    return info;
}

std::unique_ptr<Packet> NewUserInfo::MakePacket() const
{
    auto packet = MakeServerPacket(QStringLiteral("NEWUSERINFO"));
    // Seven texts, the age as a number, then six more texts make the fourteen positions, so moving
    // one entry would shift values into the wrong fields. From the "Personal" page only positions
    // 3, 4 and 9 carry new text.
    for (const QString* text : {&email, &nickname, &awayMessage, &personalMessage, &city, &state,
                                &country})
        packet->AddStringParam(*text);
    packet->AddLongParam(age);
    for (const QString* text : {&comment, &firstName, &lastName, &homePage, &company, &gender})
        packet->AddStringParam(*text);
    return packet;
}

// --- Preference lists --------------------------------------------------------------------------

std::unique_ptr<Packet> MakeLongPrefs(const LongPairs& pairs)
{
    auto packet = MakeServerPacket(QStringLiteral("NEWLONGPREFS"));
    // No count is sent ahead of the pairs. The five entries of MiscLongPairs become ten
    // parameters, and an empty list leaves just the header.
    for (const auto& [pref, value] : pairs) {
        packet->AddStringParam(CSessionPrefs::Name(pref));
        packet->AddLongParam(value);
    }
    return packet;
}

std::unique_ptr<Packet> MakeStringPrefs(const StringPairs& pairs)
{
    auto packet = MakeServerPacket(QStringLiteral("NEWSTRINGPREFS"));
    for (const auto& [pref, value] : pairs) {
        packet->AddStringParam(CSessionPrefs::Name(pref));
        packet->AddStringParam(value);
    }
    return packet;
}

LongPairs IncomingLongPairs(const IncomingValues& v)
{
    // The font's name is missing here because it is a text and travels through
    // IncomingStringPairs.
    return {{LongPref::PopupMessages, v.popupMessages ? 1 : 0},
            {LongPref::CloseOnReply, v.closeOnReply ? 1 : 0},
            {LongPref::NewMessageLocation, v.location},
            {LongPref::MessageFontSize, v.fontSize},
            {LongPref::MessageWidth, v.width}};
}

StringPairs IncomingStringPairs(const IncomingValues& v)
{
    return {{StringPref::MessageFont, v.font}};
}

LongPairs GeneralLongPairs(const GeneralValues& v)
{
    // Used for the packet only. SaveGeneral calls the session's setters one by one, so a
    // preference added here needs its own SetPref call there.
    return {{LongPref::MainWndFontSize, v.fontSize},
            {LongPref::AlwaysOnTop, v.alwaysOnTop ? 1 : 0},
            {LongPref::IdleTimeout, v.idleTimeout}};
}

StringPairs GeneralStringPairs(const GeneralValues& v)
{
    return {{StringPref::MainWndFont, v.font}};
}

LongPairs MiscLongPairs(const MiscValues& v)
{
    return {{LongPref::ShowInWhoOnline, v.showInWhoOnline ? 1 : 0},
            {LongPref::ShowIp, v.showIp ? 1 : 0},
            {LongPref::AlwaysAcceptChat, v.alwaysAcceptChat ? 1 : 0},
            {LongPref::AskToSaveConf, v.askToSaveConf ? 1 : 0},
            {LongPref::AskBeforeExit, v.askBeforeExit ? 1 : 0}};
}

// --- Block list --------------------------------------------------------------------------------

CBlockListEdit::CBlockListEdit(const QStringList& blocked) : m_listEntries(blocked)
{
    // The order of the given list is not relied on.
    SortLikeListBox(m_listEntries);
}

// The two pending lists hold the net difference from the starting list, and no address is ever in
// both: each of Add and Delete first cancels the opposite entry and records a new one only if
// there was none.
CBlockListEdit::AddResult CBlockListEdit::Add(const QString& typed)
{
    const QString address = typed.trimmed();
    // Checked after trimming, so " bo@x " is taken as "bo@x". An "@" is the only thing asked of
    // the form.
    if (!address.contains(u'@'))
        return AddResult::NotAnAddress;
    if (IndexOfAddress(m_listEntries, address) >= 0)
        return AddResult::AlreadyListed;
    m_listEntries.append(address);
    SortLikeListBox(m_listEntries);
    // Deleted and added again on one visit: nothing to send for it.
    if (const qsizetype i = IndexOfAddress(m_listDeleteBlocked, address); i >= 0)
        m_listDeleteBlocked.removeAt(i);
    else if (IndexOfAddress(m_listAddBlocked, address) < 0)
        m_listAddBlocked.append(address);
    return AddResult::Added;
}

bool CBlockListEdit::Delete(const QString& typed)
{
    const qsizetype entry = IndexOfAddress(m_listEntries, typed.trimmed());
    if (entry < 0)
        return false;
    // The entry as it was listed, which is how the server and the model know it.
    const QString address = m_listEntries.takeAt(entry);
    // Adding "bo@x" and then deleting "BO@X" leaves both pending lists empty, and IsChanged is
    // false again. The second test keeps an address from being listed twice when the starting list
    // held it in two spellings and both are deleted.
    if (const qsizetype i = IndexOfAddress(m_listAddBlocked, address); i >= 0)
        m_listAddBlocked.removeAt(i);
    else if (IndexOfAddress(m_listDeleteBlocked, address) < 0)
        m_listDeleteBlocked.append(address);
    return true;
}

std::unique_ptr<Packet> CBlockListEdit::MakeDeleteBlocked() const
{
    // The pending list is read, not cleared, so building the packet again gives the same content.
    auto packet = MakeServerPacket(QStringLiteral("DELETEBLOCKED"));
    for (const QString& address : m_listDeleteBlocked)
        packet->AddStringParam(address);
    return packet;
}

std::unique_ptr<Packet> CBlockListEdit::MakeAddBlocked() const
{
    auto packet = MakeServerPacket(QStringLiteral("ADDBLOCKED"));
    for (const QString& address : m_listAddBlocked)
        packet->AddStringParam(address);
    return packet;
}

// --- Numeric fields ----------------------------------------------------------------------------

NumberCheck CheckNumber(NumberField field, const QString& text)
{
    const NumberRange range = RangeOf(field);
    bool ok = false;
    // Parsed in 64 bits, so 3000000000 is still a number and gets the message about the range;
    // only text beyond 64 bits is answered like a non-number. Base 10 is fixed, so "010" means 10
    // and "0x10" is refused.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return {std::nullopt, PrefsText::EnterInteger()};
    if (value < range.low || value > range.high)
        return {std::nullopt, PrefsText::EnterIntegerBetween(range.low, range.high)};
    // The cast loses nothing, because the value lies between two qint32 bounds by now.
    return {qint32(value), QString()};
}

// --- Small rules of the pages ------------------------------------------------------------------

LoginBoxes LinkLoginBoxes(LoginBoxes boxes, LoginBox clicked)
{
    // The boxes arrive as they stand after the click, and the clicked one wins. With the password
    // box clear and auto logon checked, a click on the first clears auto logon, while a click on
    // the second checks the password box.
    if (clicked == LoginBox::SavePassword && !boxes.savePassword)
        boxes.autoLogon = false;
    else if (clicked == LoginBox::AutoLogon && boxes.autoLogon)
        boxes.savePassword = true;
    return boxes;
}

GenderChoices MakeGenderChoices(const QString& stored)
{
    GenderChoices choices;
    choices.values = {QString(), QStringLiteral("Female"), QStringLiteral("Male")};
    if (stored.isEmpty())
        return choices;
    // As a sorted drop-down list selects: the first entry the stored text begins, any case.
    for (int i = 1; i < choices.values.size(); ++i) {
        // The stored text must be the beginning of the entry, not the reverse: "f" selects
        // "Female" at 1, but "Males" is longer than "Male" and is appended as entry 3.
        if (choices.values.at(i).startsWith(stored, Qt::CaseInsensitive)) {
            choices.index = i;
            return choices;
        }
    }
    choices.values.append(stored);
    choices.index = int(choices.values.size()) - 1;
    return choices;
}

QList<qint32> LocationButtonValues()
{
    return {1, 3, 0, 2, 4};
}

int LocationButtonIndex(qint32 location)
{
    // Location 0 is the third button and gives 2; a location of 7 is not in the list and gives -1.
    return int(LocationButtonValues().indexOf(location));
}

qint32 WholePoints(double pointSize)
{
    // 9.75 becomes 9. QFont reports -1 points for a font sized in pixels, which ends up as 0 here.
    return pointSize > 0 ? qint32(std::floor(pointSize)) : 0;
}

AdvertisingProxy MakeAdvertisingProxy(const ConnectionValues& v)
{
    // A host left in its field does not count while the proxy is switched off.
    if (!v.useProxy || v.proxy.isEmpty())
        return {};
    return {v.proxy, v.proxyPort};
}

} // namespace PrefsRules
