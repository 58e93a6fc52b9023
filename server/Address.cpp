/*
 * Brings account addresses to one form and checks their shape.
 */
#include "Address.h"

namespace Address {
QString Normal(const QString& text)
{
    return text.trimmed().toLower();
}

bool IsAccountAddress(const QString& address)
{
    const QByteArray utf8 = address.toUtf8();
    if (utf8.size() < kMinBytes || utf8.size() > kMaxBytes)
        return false;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) // controls and the space (tab, CR, LF are controls)
            return false;
    }
    const qsizetype at = utf8.lastIndexOf('@');
    // "ab@" fails here: the '@' is at 2 and size minus one is 2, so the domain is empty.
    return at > 0 && at < utf8.size() - 1;
}
} // namespace Address
