// The chat markup: the reader on whatever a peer sends, and the writer's markup read back.
// The reader never crashes, makes no empty run, keeps sizes within its bounds and shows a text
// without "<" as it stands; what the writer makes of formatted characters reads back as the
// same characters in the same faces, sizes and flags.

#include "conference/ChatMarkup.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckReader(const QString& text)
{
    qsizetype shown = 0;
    QString visible;
    for (const ChatRun& run : ChatMarkup::Read(text)) {
        if (run.m_strText.isEmpty())
            std::abort();
        const int points = run.m_format.m_nTwips / ChatCharFormat::kTwipsPerStep;
        if (points < ChatMarkup::kMinReadPoints || points > ChatMarkup::kMaxReadPoints)
            std::abort();
        shown += run.m_strText.size();
        visible += run.m_strText;
    }
    if (shown > text.size())
        std::abort();
    if (!text.contains(QLatin1Char('<')) && visible != text)
        std::abort();
}

// Formatted characters from the bytes: letters and spaces, three faces, the ten size steps.
void CheckRoundTrip(const uint8_t* data, size_t size)
{
    static const QString kFaces[] = {QStringLiteral("Arial"), QStringLiteral("Courier New"),
                                     QStringLiteral("Times New Roman")};
    ChatRuns input;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t c = data[i];
        const uint8_t f = data[i + 1];
        ChatCharFormat format;
        format.m_bBold = f & 1;
        format.m_bItalic = f & 2;
        format.m_bUnderline = f & 4;
        format.m_strFace = kFaces[(f >> 3) % 3];
        format.m_nTwips = ChatCharFormat::kDefaultTwips + ((f >> 5) % 10) * 20;
        const QChar ch = c % 5 == 0 ? QLatin1Char(' ') : QLatin1Char(char('a' + c % 26));
        input.append({QString(ch), format});
    }
    // The writer trims the whole text; compare with the characters it keeps.
    qsizetype first = 0;
    qsizetype last = input.size() - 1;
    while (first <= last && input[first].m_strText.at(0).isSpace())
        ++first;
    while (last >= first && input[last].m_strText.at(0).isSpace())
        --last;
    QList<std::pair<QChar, ChatCharFormat>> expected;
    for (qsizetype i = first; i <= last; ++i)
        expected.append({input[i].m_strText.at(0), input[i].m_format});

    QList<std::pair<QChar, ChatCharFormat>> read;
    for (const ChatRun& run : ChatMarkup::Read(ChatMarkup::Write(input))) {
        for (QChar ch : run.m_strText)
            read.append({ch, run.m_format});
    }
    if (read.size() != expected.size())
        std::abort();
    for (qsizetype i = 0; i < read.size(); ++i) {
        const ChatCharFormat& a = read[i].second;
        const ChatCharFormat& b = expected[i].second;
        if (read[i].first != expected[i].first || a.m_strFace != b.m_strFace ||
            a.m_nTwips != b.m_nTwips || a.m_bBold != b.m_bBold || a.m_bItalic != b.m_bItalic ||
            a.m_bUnderline != b.m_bUnderline)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckReader(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    CheckRoundTrip(data, size);
    return 0;
}
