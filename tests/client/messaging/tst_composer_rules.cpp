// The message body and the composer's rules: recipient line, validation, the
// offline question and SENDTOMANY.

#include "MessagingFixtures.h"
#include "messaging/ComposerRules.h"
#include "messaging/MessageBody.h"
#include "messaging/MessageRecord.h"

#include <QtTest>

// Checks the packet form of a message body and the rules a composer applies before sending, by
// calling the rule functions directly with no window. The body is written to a packet, read back,
// and later nested as the last parameter of SENDTOMANY, so the slots on the body and on sending
// rest on the same four-string layout. Slots ending in _data fill a table that QtTest feeds row by
// row to the slot of the same name. The slots share no fixture members, but the default user name
// is set through a static call and not on one packet.
class TestComposerRules : public QObject
{
    Q_OBJECT

private slots:
    void bodyIsFourStringsWithoutHeader();
    void bodyReaderGivesEmptyForMissingParams();
    void replyQuoteTrimsAnsweredText();
    void recipientLine_data();
    void recipientLine();
    void recipientsNoticeEachAddressOnce();
    void validation_data();
    void validation();
    void messageLimit();
    void offlineQuestion();
    void sendToManyCarriesAddressesThenBody();
    void ownAddressGetsNoPendingMark();
    void recordCopiesBodyAndKnowsDirection();
};

void TestComposerRules::bodyIsFourStringsWithoutHeader()
{
    // The members are filled by position: id, personal message, text, quoted text. A new member
    // placed between them would shift these values.
    const MessageBody body{QStringLiteral("id1"), QStringLiteral("away"), QStringLiteral("hello"),
                           MakeReplyQuote(QStringLiteral("hi"))};
    const std::unique_ptr<Packet> packet = body.MakePacket();
    QCOMPARE(packet->ParamCount(), 4);
    // Command and addressee stay empty because the body travels as a parameter inside another
    // packet, which carries both.
    QVERIFY(packet->m_strCommand.isEmpty());
    QVERIFY(packet->m_strTo.isEmpty());
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(packet->m_listParams[i].m_strType, QByteArray("string"));
    }
    // Reading from the same packet shows that writer and reader agree on the parameter order; a
    // swap on one side would move the text into another field.
    const MessageBody back = MessageBody::Read(*packet);
    QCOMPARE(back.m_strId, body.m_strId);
    QCOMPARE(back.m_strPersonalMessage, body.m_strPersonalMessage);
    QCOMPARE(back.m_strText, body.m_strText);
    QCOMPARE(back.m_strQuotedText, QStringLiteral("In response to:\r\nhi"));
}

void TestComposerRules::bodyReaderGivesEmptyForMissingParams()
{
    // Just the first parameter is there. The reader gives empty strings for the missing ones, so a
    // short packet still yields its id.
    Packet packet;
    packet.AddStringParam(QStringLiteral("only-id"));
    const MessageBody body = MessageBody::Read(packet);
    QCOMPARE(body.m_strId, QStringLiteral("only-id"));
    QVERIFY(body.m_strText.isEmpty());
    QVERIFY(body.m_strQuotedText.isEmpty());
}

void TestComposerRules::replyQuoteTrimsAnsweredText()
{
    // White space goes from both ends of the answered text, line breaks included, while the space
    // inside "see you" stays. The line break after the heading belongs to the quote itself.
    QCOMPARE(MakeReplyQuote(QStringLiteral("  \r\nsee you\n ")),
             QStringLiteral("In response to:\r\nsee you"));
}

void TestComposerRules::recipientLine_data()
{
    // Column names and types must match the QFETCH calls in recipientLine(), which look the values
    // up by name at run time.
    QTest::addColumn<RecipientList>("checked");
    QTest::addColumn<RecipientList>("added");
    QTest::addColumn<QString>("line");
    const Recipient ann{QStringLiteral("ann@x"), QStringLiteral("Ann")};
    const Recipient bob{QStringLiteral("bob@x"), QStringLiteral("Bob")};
    QTest::newRow("none") << RecipientList{} << RecipientList{} << QString();
    QTest::newRow("one") << RecipientList{ann} << RecipientList{} << QStringLiteral(" Ann ");
    // Each name has a space on both sides, so neighbours stand two spaces apart: " Ann " and " Bob
    // " join to " Ann  Bob ".
    QTest::newRow("two checked") << RecipientList{ann, bob} << RecipientList{}
                                 << QStringLiteral(" Ann  Bob ");
    // Bob comes first because he is checked, although Ann would lead in alphabetical order.
    QTest::newRow("checked before added")
        << RecipientList{bob} << RecipientList{ann} << QStringLiteral(" Bob  Ann ");
}

void TestComposerRules::recipientLine()
{
    QFETCH(RecipientList, checked);
    QFETCH(RecipientList, added);
    QFETCH(QString, line);
    QCOMPARE(MakeRecipientLine(checked, added), line);
}

void TestComposerRules::recipientsNoticeEachAddressOnce()
{
    using Notice = CComposerRecipients::WritingNotice;
    // The constructor takes the check list. Entries are addressed by their place in it from here
    // on: 0 is Ann, 1 is Bob.
    CComposerRecipients recipients({{QStringLiteral("ann@x"), QStringLiteral("Ann")},
                                    {QStringLiteral("bob@x"), QStringLiteral("Bob")}});
    // Bob is already in the check list, so adding him checks his entry and does not put him among
    // the added recipients. The size of Added() at the end of this slot depends on that.
    QVERIFY(recipients.AddRecipient(QStringLiteral("bob@x"), QStringLiteral("Bob")));
    // Addresses are compared without regard to case, so this is a repeat and the call returns
    // false.
    QVERIFY(!recipients.AddRecipient(QStringLiteral("Bob@X"), QStringLiteral("Bob")));
    // Zed is in no check-list entry and goes to the added recipients. The return value tells
    // whether the address is new, which keeps a second Zed out.
    QVERIFY(recipients.AddRecipient(QStringLiteral("zed@y"), QStringLiteral("Zed")));
    QVERIFY(!recipients.AddRecipient(QStringLiteral("zed@y"), QStringLiteral("Zed")));
    // The writing notice goes out when an entry becomes checked. Checking it again changes nothing
    // and yields None, so the contact is not notified twice.
    QCOMPARE(recipients.ClickEntry(0, true), Notice::Incoming);
    QCOMPARE(recipients.ClickEntry(0, true), Notice::None);
    // Checked contacts stand in check-list order, before the added ones.
    QCOMPARE(recipients.RecipientLine(), QStringLiteral(" Ann  Bob  Zed "));
    QCOMPARE(recipients.Everyone(), (QStringList{"ann@x", "bob@x", "zed@y"}));

    // Unchecking is not filtered the same way: the second click on an entry that is already
    // unchecked yields CancelIncoming again.
    QCOMPARE(recipients.ClickEntry(1, false), Notice::CancelIncoming);
    QCOMPARE(recipients.ClickEntry(1, false), Notice::CancelIncoming);
    QVERIFY(!recipients.IsChecked(1));
    // Index 7 lies past the two entries. Such a click is ignored and gives None.
    QCOMPARE(recipients.ClickEntry(7, true), Notice::None);
    // Bob was unchecked by the clicks above, so taking Ann out by address leaves no checked
    // contact and Zed as the one recipient.
    recipients.Uncheck(QStringLiteral("ann@x"));
    QVERIFY(recipients.Checked().isEmpty());
    QCOMPARE(recipients.Added().size(), 1);
    QCOMPARE(ValidateComposer(QStringLiteral("hi"), recipients.Checked(), recipients.Added()),
             ComposerCheck::Ok);
}

void TestComposerRules::validation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("added");
    QTest::addColumn<ComposerCheck>("result");
    // Both faults are present here, and the blank text is reported. This row fixes the order of
    // the two checks.
    QTest::newRow("blank beats no recipients")
        << QString() << 0 << 0 << ComposerCheck::BlankMessage;
    QTest::newRow("blank with recipients") << QString() << 1 << 0 << ComposerCheck::BlankMessage;
    QTest::newRow("spaces only") << QStringLiteral("   ") << 1 << 0 << ComposerCheck::BlankMessage;
    // The no-break space counts as white space too, so a message made of such characters is as
    // blank as an empty one.
    QTest::newRow("white space of every kind")
        << QStringLiteral(" \t\r\n \u00a0") << 1 << 1 << ComposerCheck::BlankMessage;
    // White space around the text does not make it blank; a single visible character is enough.
    QTest::newRow("text among spaces") << QStringLiteral("  x  ") << 1 << 0 << ComposerCheck::Ok;
    QTest::newRow("no recipients") << QStringLiteral("hi") << 0 << 0 << ComposerCheck::NoRecipients;
    QTest::newRow("checked only") << QStringLiteral("hi") << 1 << 0 << ComposerCheck::Ok;
    QTest::newRow("added only") << QStringLiteral("hi") << 0 << 1 << ComposerCheck::Ok;
}

void TestComposerRules::validation()
{
    QFETCH(QString, text);
    QFETCH(int, checked);
    QFETCH(int, added);
    QFETCH(ComposerCheck, result);
    const Recipient r{QStringLiteral("a@x"), QStringLiteral("A")};
    // The two counts become lists of that many copies of one recipient, since validation is tested
    // just for empty against filled lists. Zero gives an empty list.
    QCOMPARE(ValidateComposer(text, RecipientList(checked, r), RecipientList(added, r)), result);
}

void TestComposerRules::messageLimit()
{
    QCOMPARE(kMaxMessageLength, 1500);
    // The limit is inclusive: 1500 characters still pass and 1501 are too many.
    QVERIFY(!ExceedsMessageLimit(1500));
    QVERIFY(ExceedsMessageLimit(1501));
}

void TestComposerRules::offlineQuestion()
{
    const RecipientList checked{{QStringLiteral("on@x"), QStringLiteral("On")},
                                {QStringLiteral("off@x"), QStringLiteral("Off")},
                                {QStringLiteral("gone@x"), QStringLiteral("Gone")},
                                {QStringLiteral("off2@x"), QStringLiteral("Off2")}};
    // Stands in for the contact list. Both "off@x" and "off2@x" match the prefix and are offline,
    // "gone@x" is no longer a contact, and other addresses are online.
    const PresenceLookup presence = [](const QString& email) {
        if (email.startsWith(QLatin1String("off"))) {
            return RecipientPresence::Offline;
        }
        return email == QLatin1String("gone@x") ? RecipientPresence::NotAContact
                                                : RecipientPresence::Online;
    };
    // Stops at the contact that left the list; only earlier offline contacts are asked about.
    OfflineCheck check = CheckOfflineRecipients(checked, false, presence);
    // The walk passes index 0 as online, notes index 1 as offline and stops at index 2. Index 3 is
    // offline as well but is not reached, so it is missing from the question.
    QCOMPARE(check.nGoneIndex, 2);
    QCOMPARE(check.offlineToAsk, QList<int>{1});

    // Without the lost contact the list is on, off, off2. The walk reaches the end, -1 says that
    // nobody is gone, and the offline positions are 1 and 2 in this shorter list.
    const RecipientList stayed{checked[0], checked[1], checked[3]};
    check = CheckOfflineRecipients(stayed, false, presence);
    QCOMPARE(check.nGoneIndex, -1);
    QCOMPARE(check.offlineToAsk, (QList<int>{1, 2}));

    // With the flag set nobody is asked about, although the same two contacts are still offline.
    check = CheckOfflineRecipients(stayed, true, presence);
    QVERIFY(check.offlineToAsk.isEmpty());
}

void TestComposerRules::sendToManyCarriesAddressesThenBody()
{
    Packet::SetDefaultUsername(QStringLiteral("me@x"));
    // The second recipient has a name but no address. It must drop out of the address list, as
    // there is nothing to send to.
    const RecipientList checked{{QStringLiteral("ann@x"), QStringLiteral("Ann")},
                                {QString(), QStringLiteral("nobody")}};
    const RecipientList added{{QStringLiteral("zed@y"), QStringLiteral("Zed")}};
    const QStringList addresses = SendToManyAddresses(checked, added);
    QCOMPARE(addresses, (QStringList{QStringLiteral("ann@x"), QStringLiteral("zed@y")}));

    const auto body =
        MessageBody{QStringLiteral("id7"), QString(), QStringLiteral("hi"), QString()}.MakePacket();
    const std::unique_ptr<Packet> packet = MakeSendToMany(addresses, *body);
    QCOMPARE(packet->m_strTo, QStringLiteral("SERVER"));
    QCOMPARE(packet->m_strCommand, QStringLiteral("SENDTOMANY"));
    // One string for each address and the body behind them: 2 + 1 = 3. The body's index therefore
    // equals the number of addresses.
    QCOMPARE(packet->ParamCount(), 3);
    QCOMPARE(packet->GetStringAtIndex(0), QStringLiteral("ann@x"));
    QCOMPARE(packet->GetStringAtIndex(1), QStringLiteral("zed@y"));
    QCOMPARE(packet->m_listParams[2].m_strType, QByteArray("binary"));
    // The serialized body must equal the binary parameter byte for byte, so nesting neither
    // changes nor wraps it.
    QByteArray wire;
    body->MakeBuffer(wire);
    QByteArray carried;
    packet->GetByteArrayAtIndex(2, carried);
    QCOMPARE(carried, wire);
    // The way back: the binary parameter is parsed into a packet again, and both the text and the
    // id can be read from it.
    const std::unique_ptr<Packet> nested = packet->GetPacketAtIndex(2);
    QCOMPARE(MessageBody::Read(*nested).m_strText, QStringLiteral("hi"));
    QCOMPARE(MessageIdOf(*nested), QStringLiteral("id7"));
}

void TestComposerRules::ownAddressGetsNoPendingMark()
{
    QVERIFY(MarksPending(QStringLiteral("ann@x"), QStringLiteral("me@x")));
    QVERIFY(!MarksPending(QStringLiteral("me@x"), QStringLiteral("me@x")));
    // The own address is recognized whatever its case; otherwise a message to oneself would be
    // marked as pending.
    QVERIFY(!MarksPending(QStringLiteral("me@x"), QStringLiteral("Me@X")));
}

void TestComposerRules::recordCopiesBodyAndKnowsDirection()
{
    const auto stored =
        MessagingFixtures::StoredMessage(QStringLiteral("ann@x"), QStringLiteral("me@x"),
                                         QStringLiteral("id9"), QStringLiteral("text"));
    // The 678 milliseconds are there to be cut off: the record keeps whole seconds, as checked
    // below.
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5, 678));
    // The arguments are owner, to, from, time, state and stored message. Owner and addressee
    // differ in case alone, and the record must still count as received.
    CMessageRecord received(QStringLiteral("Me@x"), QStringLiteral("me@x"), QStringLiteral("ann@x"),
                            at, 0, *stored);
    QVERIFY(received.IsReceived());
    QCOMPARE(received.MessageId(), QStringLiteral("id9"));
    // Until a log supplies a better name, the sender is displayed as the bare address.
    QCOMPARE(received.m_strSenderDisplay, QStringLiteral("ann@x"));
    QCOMPARE(received.m_time.time().msec(), 0);
    QCOMPARE(received.m_body->m_strFrom, QStringLiteral("ann@x"));

    // The copy has a body packet of its own. The parameter added to it must not show up in the
    // original, which keeps its four.
    CMessageRecord copy(received);
    copy.m_body->AddStringParam(QStringLiteral("extra"));
    QCOMPARE(received.Body().ParamCount(), 4);
    QCOMPARE(copy.m_strOwner, received.m_strOwner);
    QCOMPARE(copy.MessageText(), QStringLiteral("text"));

    // The same stored message with me as sender and Ann as addressee: direction follows from the
    // addresses given to the record, not from the stored packet.
    CMessageRecord sent(QStringLiteral("me@x"), QStringLiteral("ann@x"), QStringLiteral("me@x"), at,
                        0, *stored);
    QVERIFY(!sent.IsReceived());
}

// Runs the slots under QCoreApplication, so nothing in this test may need a GUI application. The
// moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestComposerRules)
#include "tst_composer_rules.moc"
