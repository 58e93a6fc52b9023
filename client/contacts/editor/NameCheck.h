#pragma once

// The name check: CHECKNAME asks the server whether an address belongs to a registered user,
// CHECKNAMERESULT answers with a status ("FOUND" for a registered user), a text not used and
// the user's nickname. EMAILNEWPEOPLE asks the server to invite the addresses that are not
// registered.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Packet;

struct NameCheckAnswer
{
    QString m_strStatus;
    QString m_strSecond;
    QString m_strNickname;
};

struct NameCheckResult
{
    bool m_bCancelled = false; // the user cancelled the wait
    bool m_bRegistered = false;
    QString m_strNickname; // the registered user's, or the part of the address before the "@"
    friend bool operator==(const NameCheckResult&, const NameCheckResult&) = default;
};

// Runs a name check: asks the server and waits for the answer behind the wait dialog.
class INameChecker
{
public:
    virtual ~INameChecker() = default;
    virtual NameCheckResult CheckName(const QString& email) = 0;
};

namespace NameCheck {

std::unique_ptr<Packet> MakeCheckName(const QString& email);
NameCheckAnswer ReadAnswer(const Packet& checkNameResult);
// None: the wait was cancelled.
NameCheckResult Interpret(const QString& email, const std::optional<NameCheckAnswer>& answer);
// The part before the first "@"; empty when there is none.
QString AddressNickname(const QString& email);

// EMAILNEWPEOPLE to "SERVER" with one string per address, in order.
std::unique_ptr<Packet> MakeEmailNewPeople(const QStringList& addresses);

} // namespace NameCheck
