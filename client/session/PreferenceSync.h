#pragma once

// The server-stored preferences of the session: the lists that arrive at sign-on, the values
// that act at once (fonts, always-on-top, the "Popup Messages" check mark) or travel alone
// while signed on, and batches of edits paced by the server's NEXTPREF.

#include "session/SessionPrefs.h"

#include <QString>

#include <deque>
#include <memory>
#include <vector>

class CSessionContext;
class ISessionUi;
class Packet;

class CPreferenceSync
{
public:
    explicit CPreferenceSync(CSessionContext& context);

    qint32 Get(LongPref pref) const { return m_prefs.Get(pref); }
    QString Get(StringPref pref) const { return m_prefs.Get(pref); }
    // Stores the value and acts on it; the values that travel alone ("Popup Messages",
    // "Always Accept Chat", "Ask To Save Conf", "Ask Before Exit", "Show In Who Online",
    // "Show IP") are sent at once while signed on.
    void Set(LongPref pref, qint32 value);
    void Set(StringPref pref, const QString& value);
    // "Popup Messages": stored, sent while signed on, and its menu check mark set.
    void SetPopupMessages(qint32 value);
    // Every value back to what ACCEPT implies, the contact list font and the check mark with it.
    void ResetToAcceptValues();

    // The packets one per NEXTPREF behind the wait dialog, then REQUESTLOGGEDON.
    bool PostBatch(std::vector<std::unique_ptr<Packet>> packets);
    bool IsBatchActive() const { return m_bBatchActive; }

    // NEWLONGPREFS / NEWSTRINGPREFS with a single pair.
    static std::unique_ptr<Packet> MakePrefPacket(LongPref pref, qint32 value);
    static std::unique_ptr<Packet> MakePrefPacket(StringPref pref, const QString& value);

    void OnLongPrefs(const Packet& p);
    void OnStringPrefs(const Packet& p);
    void OnNextPref(const Packet& p);

private:
    void Apply(LongPref pref, qint32 value);
    void Apply(StringPref pref, const QString& value);

    CSessionContext& m_context;
    ISessionUi& m_ui;
    CSessionPrefs m_prefs;
    std::deque<std::unique_ptr<Packet>> m_listBatch;
    bool m_bBatchActive = false;
};
