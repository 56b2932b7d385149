/*
 * Pins the ids, wire bytes, texts and JSON of message family 4 against fixed expected values. The
 * two helpers build links with known contents, and the tests encode them, alter single bytes and
 * decode them again. Incoming messages go through a Receiver built on a family object: it takes a
 * message id and a payload, and a signal spy on the family shows whether a record came out. The
 * version set on the Receiver decides how the payload is read, so it has to be set before the
 * receive it is meant for.
 */
#include "VehicleChecks.h"

#include <commwire/Ack.h>
#include <commwire/AckDetail.h>
#include <commwire/AckStatus.h>
#include <commwire/Alive.h>
#include <commwire/CommunicationFamily.h>
#include <commwire/EndPoint.h>
#include <commwire/Link.h>
#include <commwire/LinkQuality.h>
#include <commwire/LinkStatus.h>
#include <commwire/LinksQuality.h>
#include <commwire/LinksStatus.h>
#include <commwire/RemoteControlLinkStatus.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace vehicletest;

namespace {

comm::Link link(comm::EndPoint::Value start, comm::EndPoint::Value end, quint8 id)
{
    comm::Link value;
    value.setStartEndPoint(start);
    value.setEndEndPoint(end);
    value.setLinkId(id);
    return value;
}

// Entries can be told apart by their first counter, which holds the index. The link id cannot do
// that with its two bits: entry 5 gets id 1, the same as entry 1. The helper itself sets no limit,
// so a count above 16 puts the encoder's limit to the test.
comm::LinksStatus links(int count)
{
    comm::LinksStatus status;
    for (int i = 0; i < count; ++i)
        status.editLink().append(comm::LinkStatus(link(comm::EndPoint::Avionics, comm::EndPoint::Lumeris, quint8(i)),
                                                  quint32(i), 2, 3, 4, 5, 6));
    return status;
}

} // namespace

TEST(CommunicationFamily, IdentityAndMessages)
{
    EXPECT_EQ(comm::CommunicationFamily::Id, 4);
    EXPECT_EQ(comm::CommunicationFamily::Version, 1);
    EXPECT_EQ(comm::CommunicationFamily::Hash, 0xFFC1);
    EXPECT_EQ(comm::CommunicationFamily::AliveId, 1);
    EXPECT_EQ(comm::CommunicationFamily::LinksStatisticsId, 2);
    EXPECT_EQ(comm::CommunicationFamily::AckId, 3);
    EXPECT_EQ(comm::CommunicationFamily::LinksQualityId, 4);
    EXPECT_EQ(comm::CommunicationFamily::RemoteControlLinkStatusId, 5);

    // The parent is declared first so that it is destroyed last. In the reverse order the QObject
    // parent would go first and delete a family that lives on the stack.
    QObject parent;
    comm::CommunicationFamily family(&parent);
    EXPECT_EQ(family.parent(), &parent);
    checkFamily(family, 4, 1, 0xFFC1, "CommunicationFamily",
                {{1, "Alive", "comm::Alive"},
                 {2, "LinksStatistics", "comm::LinksStatus"},
                 {3, "Ack", "comm::Ack"},
                 {4, "LinksQuality", "comm::LinksQuality"},
                 {5, "RemoteControlLinkStatus", "comm::RemoteControlLinkStatus"}});
    checkOwnMethods(family, 5);
    EXPECT_EQ(family.messageName(6), "Unknown(0x06)");
    EXPECT_EQ(family.messageName(2), "LinksStatistics");
}

TEST(CommunicationFamily, EndPointsOfTheRobotConnection)
{
    checkEnum<comm::EndPoint>({"Unknown", "Broadcast", "Avionics", "Helmdeck", "Lumeris", "Vistrel", "Logger", "Vio",
                               "Autocalib", "ObcDebug", "Obc", "ObcCalib", "Payload", "Ut"});
    checkEnum<comm::AckStatus>({"Unknown", "Ack", "Nack"});
    checkEnum<comm::AckDetail>({"Unknown", "Accepted", "Queued", "NotAllowed", "Error"});
    // The robot connection's local endpoint and its two remote endpoints.
    EXPECT_EQ(comm::EndPoint::Lumeris, 4);
    EXPECT_EQ(comm::EndPoint::Logger, 6);
    EXPECT_EQ(comm::EndPoint::Avionics, 2);
    EXPECT_EQ(comm::EndPoint(comm::EndPoint::Avionics).toString(), "EndPoint = Avionics");

    comm::Alive alive;
    // 0x80 has no item in EndPoint, yet decoding succeeds and gives 128: the byte is read as
    // unsigned and without a range check. The missing name shows only when toString is called, so
    // the log capture has to exist before that.
    EXPECT_TRUE(alive.fromBinary(hex("80"), nullptr));
    EXPECT_EQ(alive.endPoint().toInt(), 128);
    veldratest::LogCapture log;
    EXPECT_EQ(alive.endPoint().toString(), "EndPoint = ");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in EndPoint enum value 128"}));
}

TEST(CommunicationFamily, RecordSizesAndTexts)
{
    // A LinkStatus takes 26 bytes, 2 for the link and 4 for each of six counters, so sixteen of
    // them behind a count byte make 1 + 16 * 26 = 417. Sixteen LinkQuality records give 1 + 16 *
    // 13 = 209.
    checkRecords(4, 1,
                 {{record(comm::Alive()), 1, "Alive:\n- EndPoint = EndPoint = Unknown"},
                  {record(comm::LinkStatus()), 26,
                   "LinkStatus:\n- Link = Link = 0x0- BytesReceived = 0- BytesSent = 0- PacketsReceived = 0"
                   "- PacketsSent = 0- PacketsCorrupted = 0- LonelyBytes = 0"},
                  {record(comm::LinksStatus()), 1, "LinksStatus:\n- Link = "},
                  {record(comm::LinkQuality()), 13,
                   "LinkQuality:\n- Link = Link = 0x0- BytesReceivedRateAverage = 0- BytesSentRateAverage = 0"
                   "- PacketsCorruptedRatio = 0- PacketsReceivedRatio = 0- PeerTimeoutRatio = 0"},
                  {record(comm::LinksQuality()), 1, "LinksQuality:\n- Link = "},
                  {record(comm::Ack()), 2, "Ack:\n- Status = AckStatus = Unknown- Detail = AckDetail = Unknown"},
                  {record(comm::RemoteControlLinkStatus()), 2,
                   "RemoteControlLinkStatus:\n- CommandLinkStatus = Status = 0x0- VideoLinkStatus = Status = 0x0"},
                  {record(links(16)), 417},
                  {record(comm::LinksQuality(QList<comm::LinkQuality>(16, comm::LinkQuality()))), 209}});
    EXPECT_EQ(comm::Ack().toBinary(nullptr), hex("00 00"));
}

TEST(CommunicationFamily, LinkBits)
{
    checkBitfield<comm::Link>({{"StartEndPoint", "start_end_point", 0, 7, true},
                               {"EndEndPoint", "end_end_point", 7, 7, true},
                               {"LinkId", "link_id", 14, 2}});
    // Avionics is 2 and Lumeris 4, so the flags are 2 | 4 << 7 | 1 << 14 = 0x4202. The low byte
    // goes first on the wire.
    const comm::Link value = link(comm::EndPoint::Avionics, comm::EndPoint::Lumeris, 1);
    EXPECT_EQ(value.flags(), 0x4202);
    EXPECT_EQ(value.toBinary(nullptr), hex("02 42"));
    EXPECT_EQ(value.toString(), "Link = 0x4202");
    EXPECT_EQ(value.toJson().toObject(),
              QJsonObject({{"end_end_point", "Lumeris"}, {"link_id", 1}, {"start_end_point", "Avionics"}}));
    comm::Link read;
    EXPECT_TRUE(read.fromJson(value.toJson()));
    EXPECT_EQ(read, value);
    EXPECT_TRUE(read.fromBinary(hex("02 42"), nullptr));
    EXPECT_EQ(read.endEndPoint(), comm::EndPoint::Lumeris);

    // Each setter keeps its own bits only.
    comm::Link cut = value;
    // 5 is 101 in binary and two bits are kept, so the id stays 1.
    cut.setLinkId(5);
    EXPECT_EQ(cut.linkId(), 1);
    EXPECT_EQ(cut.flags(), 0x4202);
    comm::EndPoint far;
    // 200 needs eight bits; cut to seven it becomes 200 - 128 = 72. Without the cut, the top bit
    // of the start endpoint would spill into the lowest bit of the end endpoint.
    far.fromInt(200);
    cut.setStartEndPoint(far);
    EXPECT_EQ(cut.startEndPoint().toInt(), 72);
    EXPECT_EQ(cut.flags(), 0x4200 | 72);
    cut.setEndEndPoint(far);
    EXPECT_EQ(cut.endEndPoint().toInt(), 72);
    EXPECT_EQ(cut.flags(), 0x4000 | (72 << 7) | 72);

    EXPECT_EQ(comm::Link::toString(comm::Link::LinkId), "LinkId");
    EXPECT_EQ(comm::Link::fromString("EndEndPoint"), comm::Link::EndEndPoint);
    veldratest::LogCapture log;
    EXPECT_EQ(comm::Link::fromString("Start"), 0);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"Start\" for bitfield Link"}));
}

TEST(CommunicationFamily, LinksCappedAtSixteen)
{
    const QByteArray bytes = links(17).toBinary(nullptr);
    EXPECT_EQ(bytes.size(), 417);
    EXPECT_EQ(bytes.at(0), 16);
    QByteArray counted = bytes;
    // The count claims 40, and 26 spare bytes are added below, enough for a 17th entry. The result
    // still equals links(16), so the limit stops the reading and not a lack of data.
    counted[0] = char(40);
    comm::LinksStatus read;
    EXPECT_TRUE(read.fromBinary(counted + QByteArray(26, '\0'), nullptr));
    EXPECT_EQ(read, links(16));
}

TEST(CommunicationFamily, AckByVersion)
{
    comm::CommunicationFamily family(nullptr);
    QSignalSpy acks(&family, &comm::CommunicationFamily::ackReceived);
    Receiver receiver(family);

    EXPECT_FALSE(receiver.receive(3, QByteArray()));
    EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 3"}));
    // A table without a version for family 4 speaks the family's own.
    receiver.setVersion(2, 6);
    // The version 2 just set belongs to family 6. Had it applied to family 4, the empty payload
    // would be accepted here, as it is further down.
    EXPECT_FALSE(receiver.receive(3, QByteArray()));
    EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 3"}));
    for (int version : {0, 1}) {
        receiver.setVersion(version);
        EXPECT_FALSE(receiver.receive(3, QByteArray())) << version;
        EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 3"}));
    }
    EXPECT_EQ(acks.count(), 0);

    // At version 2 an Ack takes no bytes, so the payload that failed before now decodes to a
    // default record. Encoding agrees: even Nack with Error comes out empty, and the values are
    // lost.
    receiver.setVersion(2);
    EXPECT_TRUE(receiver.receive(3, QByteArray()));
    ASSERT_EQ(acks.count(), 1);
    EXPECT_EQ(lastRecord<comm::Ack>(acks), comm::Ack());
    const WireVersions two(4, 2);
    EXPECT_TRUE(comm::Ack(comm::AckStatus::Nack, comm::AckDetail::Error).toBinary(&two).isEmpty());
}
