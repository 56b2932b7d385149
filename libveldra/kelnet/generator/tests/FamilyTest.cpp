// The family classes generated from the kitchen-sink test families: identity,
// message names, the meta-object, and sending and receiving through a global
// dispatcher.
#include "WarningLog.h"

#include <kitchenbasewire/KitchenBaseFamily.h>
#include <kitchensinkwire/KitchenSinkFamily.h>

#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/Packet.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// A global dispatcher holding the kitchen-sink family, with every packet it
// sends collected.
struct Stack
{
    // The connection is made before a test can send, so the list misses no packet. The lambda has
    // no receiver object and therefore runs directly inside the emitting call: a send slot has
    // already filled the list when it returns.
    Stack()
    {
        dispatcher.addFamily(&family);
        QObject::connect(&dispatcher, &kelnetqt::Interface::packetOutput,
                         [this](const kelnetqt::Packet& packet) { sent.append(packet); });
    }

    // Needs at least one collected packet with a message in it: EXPECT_EQ records a wrong count
    // but lets the function go on to the last packet. The returned reference points into the list,
    // so it ends with the next clear or append. A test that sends twice has to clear the list in
    // between, or the count of 1 fails.
    const kelnetqt::Message& onlySentMessage() const
    {
        EXPECT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.constLast().messages().size(), 1);
        return sent.constLast().messages().constFirst();
    }

    // Feeds a packet with one message and a default header into the dispatcher, which picks the
    // family by id. Passing another familyId addresses a family that was not added.
    void receive(quint8 messageId, const QByteArray& content, quint8 familyId = ksink::KitchenSinkFamily::Id)
    {
        kelnetqt::Header header;
        dispatcher.packetInput(kelnetqt::Packet(header, {kelnetqt::Message(kelnetqt::Identifier(familyId, messageId),
                                                                           content)}));
    }

    kelnetqt::GlobalDispatcher dispatcher;
    ksink::KitchenSinkFamily family;
    QList<kelnetqt::Packet> sent;
};

// Sets two fields and leaves the others at their defaults. Each call builds an equal record, so
// tests can call it again for the expected value instead of keeping a copy.
ksink::AllScalars sampleScalars()
{
    ksink::AllScalars scalars;
    scalars.setCounter(-2);
    scalars.setCurrentObcTimeUs(123456789);
    return scalars;
}

// Starts at methodOffset to skip the methods inherited from the base classes. Index 0 of the list
// is therefore the class's own first method, and methodOffset has to be added to get back to a
// QMetaObject index.
QStringList ownMethods(const QMetaObject& meta)
{
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.append(QString::fromLatin1(meta.method(i).methodSignature()));
    return methods;
}

} // namespace

TEST(FamilyClass, constantsAndIdentity)
{
    // Checked by the compiler, which also proves that the constants are usable in constant
    // expressions.
    static_assert(ksink::KitchenSinkFamily::Id == 241 && ksink::KitchenSinkFamily::Version == 3
                  && ksink::KitchenSinkFamily::Hash == 0xBEEF);
    static_assert(ksink::KitchenSinkFamily::EverythingId == 1 && ksink::KitchenSinkFamily::PingId == 2
                  && ksink::KitchenSinkFamily::BaseEmbeddedId == 3 && ksink::KitchenSinkFamily::PwmSettingsId == 4
                  && ksink::KitchenSinkFamily::ScalarsId == 5 && ksink::KitchenSinkFamily::LastId == 254);
    static_assert(std::is_same_v<decltype(ksink::KitchenSinkFamily::Id), const quint8>);
    static_assert(std::is_same_v<decltype(ksink::KitchenSinkFamily::Hash), const quint16>);

    QObject parent;
    const ksink::KitchenSinkFamily family(&parent);
    EXPECT_EQ(family.family(), 241);
    EXPECT_EQ(family.familyVersion(), 3);
    EXPECT_EQ(family.familyHash(), 0xBEEF);
    EXPECT_EQ(family.familyName(), QStringLiteral("KitchenSinkFamily"));
    EXPECT_EQ(family.parent(), &parent);

    // The copy gets the parent of the original, and it has no version table because it was not
    // added to a dispatcher.
    const ksink::KitchenSinkFamily copy(family);
    EXPECT_EQ(copy.family(), 241);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.versions(), nullptr);

    const kbase::KitchenBaseFamily base;
    EXPECT_EQ(base.family(), 240);
    EXPECT_EQ(base.familyName(), QStringLiteral("KitchenBaseFamily"));
    EXPECT_TRUE(base.supportedMessages().isEmpty());
}

TEST(FamilyClass, messageNames)
{
    const ksink::KitchenSinkFamily family;
    const QMap<quint8, QString>& messages = family.supportedMessages();
    // QMap returns its keys in ascending order, so the list does not depend on the order of
    // insertion. The ids need not be contiguous: 254 follows 5.
    EXPECT_EQ(messages.keys(), QList<quint8>({1, 2, 3, 4, 5, 254}));
    EXPECT_EQ(messages.value(4), QStringLiteral("PwmSettings"));
    EXPECT_EQ(&family.supportedMessages(), &ksink::KitchenSinkFamily().supportedMessages()); // made once

    // Ids without a message give their number as two lowercase hex digits, so 10 becomes 0x0a and
    // 0 becomes 0x00.
    const struct
    {
        quint8 id;
        const char* name;
    } cases[] = {{1, "Everything"}, {4, "PwmSettings"}, {254, "Last"}, {0, "Unknown(0x00)"}, {10, "Unknown(0x0a)"},
                 {255, "Unknown(0xff)"}};
    // The id is streamed as int because a quint8 would print as a character.
    for (const auto& c : cases)
        EXPECT_EQ(family.messageName(c.id), QString::fromLatin1(c.name)) << int(c.id);
    EXPECT_EQ(kbase::KitchenBaseFamily().messageName(1), QStringLiteral("Unknown(0x01)"));
}

TEST(FamilyClass, metaObjectListsSignalsThenReceiveThenEachSendSlotThreeTimes)
{
    const QMetaObject& meta = ksink::KitchenSinkFamily::staticMetaObject;
    EXPECT_STREQ(meta.className(), "ksink::KitchenSinkFamily");
    const QStringList methods = ownMethods(meta);
    // Six signals, one receive slot and six send slots. moc lists a slot with two default
    // arguments three times, with two, one and no arguments given, so 6 + 1 + 18 = 25.
    ASSERT_EQ(methods.size(), 6 + 1 + 3 * 6) << methods.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(methods[0], QStringLiteral("everythingReceived(ksink::Everything,kelnetqt::Header,const "
                                         "kelnetqt::SerializationVersion*)"));
    EXPECT_EQ(methods[1], QStringLiteral("pingReceived(kelnetqt::Header)"));
    EXPECT_EQ(methods[2], QStringLiteral("baseEmbeddedReceived(kbase::Embedded,kelnetqt::Header,const "
                                         "kelnetqt::SerializationVersion*)"));
    EXPECT_EQ(methods[3], QStringLiteral("pwmSettingsReceived(ksink::AllScalars,kelnetqt::Header,const "
                                         "kelnetqt::SerializationVersion*)"));
    EXPECT_EQ(methods[6], QStringLiteral("receiveMessage(kelnetqt::Message,kelnetqt::Header)"));
    EXPECT_EQ(methods[7], QStringLiteral("sendEverything(ksink::Everything,int,kelnetqt::Header::OverrideFunc)"));
    EXPECT_EQ(methods[8], QStringLiteral("sendEverything(ksink::Everything,int)"));
    EXPECT_EQ(methods[9], QStringLiteral("sendEverything(ksink::Everything)"));
    // Send slots start at 7 and take three places each, so those of the second message, ping, are
    // 10 to 12, from the longest form to the shortest.
    EXPECT_EQ(methods[10], QStringLiteral("sendPing(int,kelnetqt::Header::OverrideFunc)"));
    EXPECT_EQ(methods[12], QStringLiteral("sendPing()"));
    // QMetaObject::method takes an index that counts inherited methods too, hence the offset.
    // Index 6 is receiveMessage, the first one after the signals.
    EXPECT_EQ(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);
    EXPECT_EQ(meta.method(meta.methodOffset() + 6).methodType(), QMetaMethod::Slot);

    // A family without messages has receiveMessage alone.
    EXPECT_EQ(ownMethods(kbase::KitchenBaseFamily::staticMetaObject),
              QStringList({QStringLiteral("receiveMessage(kelnetqt::Message,kelnetqt::Header)")}));
}

// Byte for byte, the text is checked against jq by the test kitchensinkwire_definition_text.
TEST(FamilyClass, definitionIsTheCompactAsciiDefinitionWithoutGeneratorKeys)
{
    const QString text = ksink::KitchenSinkFamily().definition();
    EXPECT_FALSE(text.contains(QLatin1Char('$')));
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"bitfields\":[{\"items\":[{\"bits\":4,\"enum\":{\"enum\":\"Nibble\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("{\"bits\":1},{\"bits\":9,\"name\":\"wide\"}")));
    EXPECT_TRUE(text.contains(QStringLiteral("{\"name\":\"Low\",\"value\":1},{\"value\":2},")));
    // The doubled backslash looks for the six characters of the JSON escape, not for the letter
    // itself. This fits the loop below, which accepts ASCII only.
    EXPECT_TRUE(text.contains(QStringLiteral("Temp\\u00e9rature")));
    for (const QChar c : text)
        ASSERT_LT(c.unicode(), 0x80);
    QJsonParseError error;
    // Text that does not parse would give an empty object, so the error is checked before the
    // members are read.
    const QJsonObject parsed = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(parsed.value(QStringLiteral("id")).toInt(), 241);
    EXPECT_EQ(parsed.value(QStringLiteral("version")).toInt(), 3);
}

// --- sending ------------------------------------------------------------------------------------

TEST(FamilySend, aSendSlotEmitsOneMessageInAPacketOfItsOwnAndReturnsItsWatcher)
{
    Stack stack;
    const ksink::AllScalars scalars = sampleScalars();
    // The slot returns the watcher at once; it must be the very one carried by the message in the
    // packet, so that the caller and the sending side share it.
    const kelnetqt::MessageWatcher::Ptr watcher = stack.family.sendPwmSettings(scalars);
    // Refers into the list of sent packets and must not be used after the clear below.
    const kelnetqt::Message& message = stack.onlySentMessage();
    EXPECT_EQ(message.identifier(), kelnetqt::Identifier(241, 4));
    EXPECT_EQ(message.content(), scalars.toBinary(nullptr));
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher, message.watcher());

    stack.sent.clear();
    // Same record type as before under another message: the id, 5 instead of 4, tells the receiver
    // which signal to emit.
    stack.family.sendScalars(scalars);
    EXPECT_EQ(stack.onlySentMessage().identifier(), kelnetqt::Identifier(241, 5));
}

TEST(FamilySend, aMessageWithoutPayloadHasEmptyContent)
{
    Stack stack;
    stack.family.sendPing();
    EXPECT_EQ(stack.onlySentMessage().identifier(), kelnetqt::Identifier(241, 2));
    EXPECT_TRUE(stack.onlySentMessage().content().isEmpty());
    stack.sent.clear();
    // An empty override function is accepted and the message still goes out.
    stack.family.sendLast(0, {});
    EXPECT_EQ(stack.onlySentMessage().identifier(), kelnetqt::Identifier(241, 254));
}

TEST(FamilySend, theOverrideFunctionAndHeaderIdReachTheDispatcher)
{
    Stack stack;
    int calls = 0;
    // The function gets the header by reference before the packet is output, so its change shows
    // in the collected packet. It must run once per send, and the counter checks that.
    stack.family.sendPing(3, [&calls](kelnetqt::Header& header) {
        ++calls;
        header.setSource(42);
    });
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(stack.sent.size(), 1);
    EXPECT_EQ(stack.sent[0].header().source(), 42);
}

TEST(FamilySend, payloadsAreWrittenAtThePeersVersionOfTheirOwnFamily)
{
    Stack stack;
    ksink::Everything everything;
    everything.setRetired(7);
    everything.setAdded(9);
    // Has to come before the send, because the content is written during the send with the table
    // as it is then.
    stack.dispatcher.editFamiliesVersion().setVersion(241, 1);
    stack.family.sendEverything(everything);
    const QByteArray atOne = stack.onlySentMessage().content();
    // With no table the record is written at the family's own version, 3, which gives other bytes
    // than version 1.
    EXPECT_EQ(atOne, everything.toBinary(&stack.dispatcher.familiesVersions()));
    EXPECT_NE(atOne, everything.toBinary(nullptr));

    // The payload of another family is gated by that family's version.
    stack.sent.clear();
    // At version 0 the level, 3, stays out: 0x0102 goes low byte first as 02 01, followed by 01
    // for the shade.
    stack.dispatcher.editFamiliesVersion().setVersion(240, 0);
    stack.family.sendBaseEmbedded(kbase::Embedded(0x0102, 3, kbase::Shade::Dark));
    EXPECT_EQ(stack.onlySentMessage().content(), QByteArray::fromHex("0201 01"));
    stack.sent.clear();
    // Version 2 is above what the base family knows, so its record writes nothing. The message is
    // still sent, with empty content.
    stack.dispatcher.editFamiliesVersion().setVersion(240, 2);
    stack.family.sendBaseEmbedded(kbase::Embedded(0x0102, 3, kbase::Shade::Dark));
    EXPECT_TRUE(stack.onlySentMessage().content().isEmpty());
}

TEST(FamilySend, beforeBeingAddedAFamilySendsAtItsOwnVersionAndNoOneFinishesTheWatcher)
{
    ksink::KitchenSinkFamily family;
    // No dispatcher is connected, so the family's own signal is watched. With no table to ask, the
    // content equals the one written with a null table, and the watcher stays open because nothing
    // handles the message.
    QSignalSpy spy(&family, &kelnetqt::FamilyDispatcher::sendMessage);
    const kelnetqt::MessageWatcher::Ptr watcher = family.sendScalars(sampleScalars());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<kelnetqt::Message>().content(), sampleScalars().toBinary(nullptr));
    EXPECT_FALSE(watcher->isFinished());
}

// --- receiving ----------------------------------------------------------------------------------

TEST(FamilyReceive, aDecodedPayloadIsAnnouncedByItsSignalThenByMessageReceived)
{
    Stack stack;
    QList<QString> order;
    ksink::AllScalars got;
    const kelnetqt::SerializationVersion* gotVersions = nullptr;
    // Both signals carry the same record type. Recording their order in one list shows which of
    // them fired and that the dispatcher's signal came after it.
    QObject::connect(&stack.family, &ksink::KitchenSinkFamily::pwmSettingsReceived,
                     [&](const ksink::AllScalars& structure, const kelnetqt::Header&,
                         const kelnetqt::SerializationVersion* versions) {
                         order.append(QStringLiteral("pwmSettings"));
                         got = structure;
                         gotVersions = versions;
                     });
    QObject::connect(&stack.family, &ksink::KitchenSinkFamily::scalarsReceived,
                     [&](const ksink::AllScalars&, const kelnetqt::Header&, const kelnetqt::SerializationVersion*) {
                         order.append(QStringLiteral("scalars"));
                     });
    QObject::connect(&stack.dispatcher, &kelnetqt::GlobalDispatcher::messageReceived,
                     [&](kelnetqt::Serializable* structure) {
                         // The dispatcher's signal hands over a base class pointer; the cast shows
                         // that the object behind it has the full record type.
                         auto* scalars = dynamic_cast<ksink::AllScalars*>(structure);
                         order.append(scalars ? QStringLiteral("dispatcher") : QStringLiteral("wrong type"));
                     });

    // Bytes left over after the last field are ignored, so a longer payload still decodes.
    stack.receive(4, sampleScalars().toBinary(nullptr) + QByteArray("spare"));
    EXPECT_EQ(order, QStringList({QStringLiteral("pwmSettings"), QStringLiteral("dispatcher")}));
    EXPECT_EQ(got, sampleScalars());
    // Compares addresses: the signal passes the dispatcher's own table, not a copy.
    EXPECT_EQ(gotVersions, &stack.dispatcher.familiesVersions());

    // The other message with the same record has its own signal.
    order.clear();
    stack.receive(5, sampleScalars().toBinary(nullptr));
    EXPECT_EQ(order, QStringList({QStringLiteral("scalars"), QStringLiteral("dispatcher")}));
}

TEST(FamilyReceive, aMessageWithoutPayloadIgnoresItsContentAndIsNotHandedOn)
{
    Stack stack;
    QSignalSpy ping(&stack.family, &ksink::KitchenSinkFamily::pingReceived);
    // messageReceived hands on a decoded record. A message without payload has none, so
    // pingReceived is the one signal to expect.
    QSignalSpy handedOn(&stack.family, &kelnetqt::FamilyDispatcher::messageReceived);
    stack.receive(2, QByteArray("ignored"));
    EXPECT_EQ(ping.size(), 1);
    EXPECT_EQ(handedOn.size(), 0);
}

TEST(FamilyReceive, aVersionAboveTheFamilysDecodesAnyContentToStartingValues)
{
    Stack stack;
    // The family is at version 3. With 4 in the table no field is read, so even empty content
    // decodes and the signal carries a fresh record.
    stack.dispatcher.editFamiliesVersion().setVersion(241, 4);
    QSignalSpy spy(&stack.family, &ksink::KitchenSinkFamily::everythingReceived);
    stack.receive(1, QByteArray());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<ksink::Everything>(), ksink::Everything());
}

TEST(FamilyReceive, faultsAreWarnedWithTheirTextsAndEmitNothing)
{
    Stack stack;
    QSignalSpy everything(&stack.family, &ksink::KitchenSinkFamily::everythingReceived);
    QSignalSpy handedOn(&stack.family, &kelnetqt::FamilyDispatcher::messageReceived);
    WarningLog log;

    // Three bytes are fewer than the record needs, so decoding fails and the warning names the
    // message id.
    stack.receive(5, sampleScalars().toBinary(nullptr).left(3));
    stack.receive(9, QByteArray());
    stack.receive(1, QByteArray(), kbase::KitchenBaseFamily::Id); // not added: dropped silently
    // Called directly, past any dispatcher, so the family itself has to refuse the id. It has no
    // messages, so every id ends in this warning.
    kbase::KitchenBaseFamily base;
    base.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(240, 1), QByteArray()), kelnetqt::Header());

    EXPECT_EQ(log.warnings(), QStringList({QStringLiteral("Failed to deserialize message: 5"),
                                           QStringLiteral("Unsupported message id: 9 for family 241"),
                                           QStringLiteral("Unsupported message id: 1 for family 240")}));
    EXPECT_EQ(everything.size() + handedOn.size(), 0);
    // Besides the text, the log keeps the source file and function of a warning, which shows that
    // it was raised in the generated receiveMessage.
    const auto found = log.log().find(QtWarningMsg, QStringLiteral("Failed to deserialize"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].file.endsWith(QStringLiteral("KitchenSinkFamily.cpp")));
    EXPECT_TRUE(found[0].function.contains(QStringLiteral("receiveMessage")));
}

TEST(FamilyReceive, sentMessagesReadBackThroughTheSameFamily)
{
    Stack stack;
    ksink::Everything everything;
    everything.editVecEmbedded() = {kbase::Embedded(1, 2, kbase::Shade::Dim)};
    everything.setOptLevel(kelnetqt::Optional<ksink::Level>(ksink::Level(ksink::Level::Ce)));
    // Takes 6 bytes in UTF-8, as the second letter needs 2. That is one more than the field holds,
    // so the last letter is lost on the way.
    everything.setText(QStringLiteral("héllo"));
    stack.family.sendEverything(everything);
    QSignalSpy spy(&stack.family, &ksink::KitchenSinkFamily::everythingReceived);
    // Loops the collected packet back into the dispatcher that sent it, so writing and reading use
    // the same version table.
    stack.dispatcher.packetInput(stack.sent[0]);
    ASSERT_EQ(spy.size(), 1);
    ksink::Everything expected = everything;
    expected.setText(QStringLiteral("héll")); // 5 bytes of UTF-8 at most
    EXPECT_EQ(spy[0][0].value<ksink::Everything>(), expected);
}
