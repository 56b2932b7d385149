// The logbook messages through two protocol stacks joined by a byte pipe.

#include "FamilyRoundTrip.h"
#include "LogbookSamples.h"

#include <logbookwire/LogbookFamily.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace familytest;

TEST(LogbookRoundTrip, GetFlightList)
{
    // Idle and hand-held are bits 0 and 2, so the flags byte is 0x05, with a gap where flight
    // would be.
    lgbk::FilterFlags flags;
    flags.setIdle(true);
    flags.setHandHeld(true);
    roundTrip<lgbk::LogbookFamily>(lgbk::GetFlightList(1024, 512, flags, QString("{}")),
                                   &lgbk::LogbookFamily::sendGetFlightList,
                                   &lgbk::LogbookFamily::getFlightListReceived);
}

TEST(LogbookRoundTrip, FlightList)
{
    // The last page of a longer list: 1100 flights in total, 1024 already passed, which leaves 76
    // entries.
    lgbk::FlightList list(1100, 1024, {});
    for (int i = 0; i < 76; ++i)
        list.editFlights().append(lgbk::VersionedUid(lgbk::FlightUid(QString("uid-%1").arg(i)), quint16(i + 1)));
    roundTrip<lgbk::LogbookFamily>(list, &lgbk::LogbookFamily::sendFlightList, &lgbk::LogbookFamily::flightListReceived);
}

TEST(LogbookRoundTrip, GetFlight)
{
    roundTrip<lgbk::LogbookFamily>(lgbk::GetFlight(lgbk::FlightUid(QString("2024-06-10T08:15:00Z-0042"))),
                                   &lgbk::LogbookFamily::sendGetFlight, &lgbk::LogbookFamily::getFlightReceived);
}

TEST(LogbookRoundTrip, FlightWithItsJson)
{
    // The text has to stay within the 65535 bytes a flight can carry, or it would be cut on the
    // way and the received record would differ. The sample values are ASCII, so the character
    // count equals the byte count.
    const QString json = QString::fromUtf8(logbooktest::compact(logbooktest::filledObject("FlightData", 50)));
    ASSERT_LT(json.size(), 65535);
    roundTrip<lgbk::LogbookFamily>(lgbk::Flight(lgbk::FlightUid(QString("uid")), 4, json),
                                   &lgbk::LogbookFamily::sendFlight, &lgbk::LogbookFamily::flightReceived);
}
