#pragma once

// The rules of the preferences sheet, without a window: which pages it shows, the packets each
// page's confirm builds (the NEWUSERINFO record with its "<no change>" and -1 positions, the
// preference lists, the block list edits), the pending block list changes, the numeric fields
// and the small linking rules of the pages. Core only, pure.

#include "prefs/PrefsValues.h"
#include "session/SessionPrefs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Packet;

using PrefPackets = std::vector<std::unique_ptr<Packet>>;

namespace PrefsRules {

enum class PrefPage
{
    General,    // CWindowPage
    Incoming,   // CIncomingPage
    User,       // CUserPage
    Personal,   // CMessagePage
    BlockList,  // CBlockPage
    Connection, // CProxyPage
    Misc,       // CMiscPage
};

// The pages in order: all seven while signed on, "General" and "Connection" otherwise.
QList<PrefPage> SheetPages(bool signedOn);

// --- NEWUSERINFO -------------------------------------------------------------------------------

// The text of a string field the server is to keep as it is; -1 does the same for the age.
QString NoChange();
inline constexpr qint32 kAgeNoChange = -1;

// The fourteen fields in the order they travel.
struct NewUserInfo
{
    QString email = NoChange();
    QString nickname = NoChange();
    QString awayMessage = NoChange();
    QString personalMessage = NoChange();
    QString city = NoChange();
    QString state = NoChange();
    QString country = NoChange();
    qint32 age = kAgeNoChange;
    QString comment = NoChange();
    QString firstName = NoChange();
    QString lastName = NoChange();
    QString homePage = NoChange();
    QString company = NoChange();
    QString gender = NoChange();

    // What "User" sends: everything but the three texts of "Personal".
    static NewUserInfo FromUserPage(const UserFields& fields);
    // What "Personal" sends: its three texts, nothing else.
    static NewUserInfo FromPersonalPage(const PersonalFields& fields);
    // NEWUSERINFO to "SERVER".
    std::unique_ptr<Packet> MakePacket() const;
};

// --- Preference lists --------------------------------------------------------------------------

using LongPairs = QList<std::pair<LongPref, qint32>>;
using StringPairs = QList<std::pair<StringPref, QString>>;

// NEWLONGPREFS / NEWSTRINGPREFS to "SERVER": each pair a string name and its value, in order.
std::unique_ptr<Packet> MakeLongPrefs(const LongPairs& pairs);
std::unique_ptr<Packet> MakeStringPrefs(const StringPairs& pairs);

// The pairs each page sends, in the order they travel.
LongPairs IncomingLongPairs(const IncomingValues& v);
StringPairs IncomingStringPairs(const IncomingValues& v);
LongPairs GeneralLongPairs(const GeneralValues& v);
StringPairs GeneralStringPairs(const GeneralValues& v);
// Also the order in which the session's setters send the five at once.
LongPairs MiscLongPairs(const MiscValues& v);

// --- Block list --------------------------------------------------------------------------------

// One visit of the "Block List" page: the list as shown, and what the user added and deleted
// since it was filled. Addresses compare without regard to letter case.
class CBlockListEdit
{
public:
    enum class AddResult
    {
        Added,
        AlreadyListed,
        NotAnAddress, // no "@": "Please enter a valid email address."
    };
    static constexpr int kMaxAddressLength = 50; // the "Email:" field

    explicit CBlockListEdit(const QStringList& blocked = {});

    AddResult Add(const QString& typed);
    // False when no entry equals the text.
    bool Delete(const QString& typed);

    // Sorted as the list box shows them.
    QStringList Entries() const { return m_listEntries; }
    QStringList PendingAdds() const { return m_listAddBlocked; }
    QStringList PendingDeletes() const { return m_listDeleteBlocked; }
    bool IsChanged() const { return !m_listAddBlocked.isEmpty() || !m_listDeleteBlocked.isEmpty(); }

    // DELETEBLOCKED and ADDBLOCKED to "SERVER", one string per pending address; both are built
    // even when they carry none.
    std::unique_ptr<Packet> MakeDeleteBlocked() const;
    std::unique_ptr<Packet> MakeAddBlocked() const;

private:
    QStringList m_listEntries;
    QStringList m_listAddBlocked;
    QStringList m_listDeleteBlocked;
};

// --- Numeric fields ----------------------------------------------------------------------------

enum class NumberField
{
    Age,
    MessageWidth,
    IdleTimeout,
    ServerPort,
    ProxyPort,
    ProxyTimeout,
};

struct NumberCheck
{
    std::optional<qint32> value; // set when the text holds an acceptable whole number
    QString message;             // otherwise what the user is told
};

// A whole number (spaces around it allowed) within the field's range.
NumberCheck CheckNumber(NumberField field, const QString& text);

// --- Small rules of the pages ------------------------------------------------------------------

// "Save Password" cleared clears "Auto logon"; "Auto logon" checked checks "Save Password".
struct LoginBoxes
{
    bool savePassword = true;
    bool autoLogon = false;
    bool operator==(const LoginBoxes&) const = default;
};
enum class LoginBox
{
    SavePassword,
    AutoLogon,
};
LoginBoxes LinkLoginBoxes(LoginBoxes boxes, LoginBox clicked);

// The "Gender:" entries: "Not set" (an empty text) first, then the choices sorted, and a stored
// text that is none of them kept as an entry of its own, so confirming never changes a gender
// the user did not touch. index is the entry the stored text selects.
struct GenderChoices
{
    QStringList values; // values[0] is the empty text
    int index = 0;
};
GenderChoices MakeGenderChoices(const QString& stored);

// The placement buttons in the order the page shows them ("Top Left", "Top Right", "Center",
// "Bottom Left", "Bottom Right") and their values; -1 for a value no button stands for.
QList<qint32> LocationButtonValues();
int LocationButtonIndex(qint32 location);

// A font chooser's size in whole points, tenths dropped.
qint32 WholePoints(double pointSize);

// The proxy handed to the advertising component: the host and port while the proxy is used and
// has a host; otherwise an empty host and -1.
struct AdvertisingProxy
{
    QString host;
    qint32 port = -1;
    bool operator==(const AdvertisingProxy&) const = default;
};
AdvertisingProxy MakeAdvertisingProxy(const ConnectionValues& v);

} // namespace PrefsRules
