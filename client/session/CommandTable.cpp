/*
 * Maps each Command to its protocol word and back. Word() indexes an array by enum value, and
 * Find() uses a hash built from that same array, so the two directions cannot disagree. The hash
 * is built on the first lookup and only read after that.
 */
#include "session/CommandTable.h"

#include <QHash>

namespace {

// Entry i spells the enumerator with value i, so Command::Message, value 2, needs "MESSAGE" at
// index 2. A word added, removed or moved here needs the same change in the enum.
constexpr std::array<const char*, kCommandCount> kWords = {
    "ERROR",
    "SETWEBNICKNAME",
    "MESSAGE",
    "ONLINEUSERS",
    "ACCEPT",
    "WRONGPASSWORD",
    "NOTINDB",
    "NOTREGISTERED",
    "GROUPNAMES",
    "GROUP",
    "LOGGEDON",
    "INCOMING",
    "CANCELINCOMING",
    "LOGIN",
    "WEBLOGIN",
    "LOGOFF",
    "WEBLOGOFF",
    "KILL",
    "CHECKNAMERESULT",
    "MESSAGEREAD",
    "MESSAGERECEIVED",
    "AWAY",
    "BACK",
    "NICKNAME",
    "BLOCKLIST",
    "AWAYMESSAGE",
    "PERSONALMESSAGE",
    "SENDGROUP",
    "NEWFILEBLOCK",
    "REQUESTFILEBLOCK",
    "REQUESTFILETRANSFER",
    "CANCELFILETRANSFER",
    "CONFIRMSUCCESSFULTRANSFER",
    "REGISTERRESPONSE",
    "NEXTPREF",
    "LONGPREFS",
    "STRINGPREFS",
    "LOG",
    "LOGDONE",
    "OFFLINEMESSAGES",
    "RECEIVEDMESSAGES",
    "SENTMESSAGES",
    "FINDWITHONLINERESPONSE",
    "INFO",
    "USERINFO",
    "CHATMESSAGE",
    "CHATINCOMING",
    "CHATCANCELINCOMING",
    "CHATANNOUNCE",
    "CHATWAITFOR",
    "CHATWAITFORCANCEL",
    "CHATDENYINVITE",
    "CHATADMIN",
    "CHATEXIT",
    "CHATINVITE",
    "CHATERROR",
    "PUBLICCHATS",
    "CHATUSERS",
    "CHATCANCELINVITE",
    "NEWPUBLICCHAT",
    "REMOVEPUBLICCHAT",
    "CHANGENICKNAME",
};

const QHash<QString, Command>& WordIndex()
{
    // A function-local static is initialised once, even when threads race to the first call.
    static const QHash<QString, Command> index = [] {
        QHash<QString, Command> words;
        words.reserve(qsizetype(kCommandCount));
        for (std::size_t i = 0; i < kCommandCount; ++i)
            words.insert(QString::fromLatin1(kWords[i]), Command(i));
        return words;
    }();
    return index;
}

} // namespace

namespace CommandTable {

const char* Word(Command command)
{
    return kWords[std::size_t(command)];
}

std::optional<Command> Find(const QString& upperWord)
{
    // The lookup is case-sensitive: "MESSAGE" is found, "message" gives nullopt.
    const auto& index = WordIndex();
    const auto it = index.constFind(upperWord);
    if (it == index.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace CommandTable
