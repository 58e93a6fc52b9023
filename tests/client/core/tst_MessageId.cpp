// Message ids: fixed 14-digit local time, then a number from 0 to 32767.

#include "core/MessageId.h"

#include <QRegularExpression>
#include <QTest>

// Checks the shape of message ids and the number sequence behind them. The time is passed in, so
// the first 14 digits are fixed by the test, and InitMessageIdRandom() restarts the sequence that
// successive MakeMessageId() calls draw from.
class TestMessageId : public QObject
{
    Q_OBJECT

private slots:
    void formatIsTimeThenNumber()
    {
        const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 2));
        // The month comes first: 7 March 2026, 09:05:02 gives 03072026090502. The pattern forbids
        // leading zeros but would accept 99999, hence the separate bound below.
        const QRegularExpression shape(QStringLiteral("^03072026090502(0|[1-9][0-9]{0,4})$"));
        for (int i = 0; i < 200; ++i) {
            const QString id = MakeMessageId(at);
            const auto match = shape.match(id);
            QVERIFY2(match.hasMatch(), qPrintable(id));
            QVERIFY(match.captured(1).toInt() <= 32767);
        }
    }

    void sameStartGivesSameSequence()
    {
        const QDateTime at(QDate(2026, 12, 31), QTime(23, 59, 59));
        InitMessageIdRandom(42);
        const QString a1 = MakeMessageId(at), a2 = MakeMessageId(at);
        InitMessageIdRandom(42);
        QCOMPARE(MakeMessageId(at), a1);
        QCOMPARE(MakeMessageId(at), a2);
        QVERIFY(a1.startsWith(QStringLiteral("12312026235959")));
    }

    void idsWithinOneSecondDiffer()
    {
        InitMessageIdRandom(7);
        const QDateTime at = QDateTime::currentDateTime();
        QSet<QString> ids;
        for (int i = 0; i < 50; ++i)
            ids.insert(MakeMessageId(at));
        // Random numbers may repeat within 50 draws, so a few duplicates are allowed.
        QVERIFY(ids.size() > 40);
    }
};

QTEST_GUILESS_MAIN(TestMessageId)
#include "tst_MessageId.moc"
