/*
 * Makes the name check and invitation packets and turns the server's answer into a result for the
 * caller. It holds no state and does no waiting: a caller sends the request, waits, and passes
 * what it got, or nothing, to Interpret.
 */
#include "contacts/editor/NameCheck.h"

#include "Packet.h"

namespace NameCheck {

namespace {
std::unique_ptr<Packet> ToServer(const QString& command, const QStringList& texts)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), command);
    for (const QString& text : texts)
        packet->AddStringParam(text);
    return packet;
}
} // namespace

std::unique_ptr<Packet> MakeCheckName(const QString& email)
{
    return ToServer(QStringLiteral("CHECKNAME"), {email});
}

NameCheckAnswer ReadAnswer(const Packet& answer)
{
    return {answer.GetStringAtIndex(0), answer.GetStringAtIndex(1), answer.GetStringAtIndex(2)};
}

QString AddressNickname(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : email.left(at);
}

// A missing answer means cancelled. Only the exact status "FOUND" counts as registered; any other,
// even "found", gives the address's own first part as nickname, so "ann@home" yields "ann".
NameCheckResult Interpret(const QString& email, const std::optional<NameCheckAnswer>& answer)
{
    if (!answer)
        return {true, false, QString()};
    if (answer->m_strStatus == QLatin1String("FOUND"))
        return {false, true, answer->m_strNickname};
    return {false, false, AddressNickname(email)};
}

std::unique_ptr<Packet> MakeEmailNewPeople(const QStringList& addresses)
{
    return ToServer(QStringLiteral("EMAILNEWPEOPLE"), addresses);
}

} // namespace NameCheck
