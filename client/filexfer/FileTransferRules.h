#pragma once

// The pure rules of file transfers: where a received file may be written, the name a row
// shows, and the four display texts (size, time, rate, status) of a transfer's row.

#include <QString>

#include <functional>

namespace FileTransferRules {

// The receiver asks for the smaller of this and the bytes still missing.
inline constexpr qint32 kBlockBytes = 50000;

// The states of a transfer; the values are those the rows and the menu test.
enum class State
{
    Waiting = 0,   // created; the local file is not open
    Running = 1,   // blocks flow
    Finished = 2,  // confirmed complete; file closed
    Cancelled = 4, // by either side or the server; file closed
    Held = 8,      // a send waiting for its turn
};

// A transfer that can still be cancelled from the window's menu.
bool IsActive(State state);

// The part of a name after its last separator ('/' or '\').
QString LastComponent(const QString& name);

// An offered name as a path relative to the folder the user chose, with '/' between its
// components. Names from peers may use either separator. A name that is absolute (it begins
// with a separator or a drive such as "C:") or that climbs with a ".." component is reduced
// to its last usable component, so nothing is ever written outside the chosen folder; empty
// and "." components are dropped. A name with no usable component gives an empty text.
QString SafeRelativeName(const QString& offered);

// The path up to, not including, its last separator; empty when there is none.
QString FolderOf(const QString& path);

// path itself when taken does not hold it, else "name (2).ext", "name (3).ext", ... in its
// folder, the first that taken does not hold.
QString UnusedPath(const QString& path, const std::function<bool(const QString&)>& taken);

// "%H:%M:%S" of a number of seconds (the hours of the day part).
QString ClockText(qint64 seconds);

// The texts of a row.
struct DisplayTexts
{
    QString m_strSize;
    QString m_strTime;
    QString m_strRate;
    QString m_strStatus;

    friend bool operator==(const DisplayTexts&, const DisplayTexts&) = default;
};

// What the texts are computed from.
struct Progress
{
    State state = State::Waiting;
    qint64 startTime = 0; // seconds; 0 until the first block
    qint64 now = 0;       // seconds
    qint64 bytesDone = 0;
    qint64 size = 0;
};

// Brings the texts up to date; false when they were left as they were (a finished or
// cancelled row keeps its last figures).
bool UpdateDisplayTexts(DisplayTexts& texts, const Progress& progress);

} // namespace FileTransferRules
