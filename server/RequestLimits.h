#pragma once

// What one request may ask of the server: the longest text each command may store or search
// for, and how many entries one list edit may carry. Checked before the handler runs, so a
// refused request does no work; edits the client answers one by one (NEXTPREF) still get
// their NEXTPREF, so the client's batch goes on.

#include <QString>

class Packet;

struct CRequestRule
{
    // What the client waits for after this command, and so what a refusal must also send.
    enum class Reply
    {
        Error,             // ERROR with the reason
        NextPref,          // ERROR, then NEXTPREF
        RegisterResponse,  // REGISTERRESPONSE ERROR with the reason
        WrongPassword,     // WRONGPASSWORD with the reason
    };
    int m_nMaxChars = 0;      // longest string parameter
    int m_nParamsPerItem = 0; // a list edit: parameters per entry (0: not a list)
    Reply m_eReply = Reply::Error;
};

namespace RequestLimits {
// The rule of a command word (upper case), or null when it has none.
const CRequestRule* RuleOf(const QString& word);

enum class Verdict
{
    Ok,
    TooLong,
    TooManyItems,
};
Verdict Check(const CRequestRule& rule, const Packet& packet, int maxItems);
} // namespace RequestLimits
