// The readers of what web servers and proxies send: the guide page, the status line and the
// length header. No crash, every entry valid with a host no longer than a resolver takes, and
// entries in page order.

#include "net/HttpText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromLatin1(bytes);

    qsizetype previous = -1;
    for (const ServerAddress& entry : HttpText::ParseGuidePage(text)) {
        if (!entry.IsValid() || entry.m_strHost.size() > 255 || entry.m_nPort < 0)
            std::abort();
        // Each entry's host appears after the previous entry's position.
        const qsizetype at = text.indexOf(entry.m_strHost + QLatin1Char(':'), previous + 1);
        if (at < 0)
            std::abort();
        previous = at;
    }

    const bool ok = HttpText::IsStatus200(bytes);
    if (ok && !bytes.contains("200"))
        std::abort();
    if (HttpText::ContentLength(bytes) < -1)
        std::abort();
    return 0;
}
