// One message of each flight-data family through two protocol stacks joined
// by a byte pipe: framed by one link, deframed by the other, decoded by the
// peer's family object.

#include "FlightDataChecks.h"

#include "FamilyRoundTrip.h"

#include <assetwire/Asset.h>
#include <assetwire/AssetFamily.h>
#include <flightwire/Flight.h>
#include <flightwire/FlightFamily.h>
#include <inspectionwire/Inspection.h>
#include <inspectionwire/InspectionFamily.h>
#include <mappingwire/MappingFamily.h>
#include <mappingwire/PointCloudData.h>
#include <poiwire/PointOfInterestFamily.h>
#include <poiwire/Snapshot.h>

using namespace familytest;

// The optional fields set here sit at different depths: a number in the snapshot itself, a bounded
// string inside the picture, and the picture as a whole. The two member pointers must name the
// send call and the received member of the same message.
TEST(FlightDataRoundTrip, Snapshot)
{
    poi::Snapshot snapshot;
    snapshot.setId(QString("3f1c2d4e-0000-4000-8000-000000000001"));
    snapshot.setTime(1234567);
    snapshot.setCriticality(poi::Criticality::Medium);
    snapshot.setCameraPitch(kelnetqt::Optional<float>(-12.5f));
    poi::Picture picture;
    picture.setOriginalRbg(kelnetqt::Optional<kelnetqt::String<255>>(QString("rgb/0001.jpg")));
    // Only the presence mark is set, so the properties travel as a present value with its starting
    // contents, which is not the same message as one without them.
    picture.editProperties().setPresent(true);
    snapshot.setPicture(kelnetqt::Optional<poi::Picture>(picture));
    roundTrip<poi::PointOfInterestFamily>(snapshot, &poi::PointOfInterestFamily::sendSnapshot,
                                          &poi::PointOfInterestFamily::snapshotReceived);
}

TEST(FlightDataRoundTrip, Flight)
{
    flt::Flight flight;
    flight.setId(QString("f-17"));
    flight.setPhase(flt::Phase::HandHeld);
    flight.editFlags().setDiscarded(true);
    // The count is a present optional, while the flag above and the offset below are plain fields
    // of their nested records.
    flight.editFiles().setRgbVideoCount(kelnetqt::Optional<qint16>(3));
    flight.editTimeSync().setVideoOffset(42);
    roundTrip<flt::FlightFamily>(flight, &flt::FlightFamily::sendFlight, &flt::FlightFamily::flightReceived);
}

TEST(FlightDataRoundTrip, PointCloudData)
{
    map::PointCloudData cloud;
    cloud.setType(map::PointCloudType::Asset);
    // The total is set by hand to match the two points appended below.
    cloud.setTotalPoints(2);
    map::PointXyzCompressed position;
    position.setX(1000);
    position.setYNeg(true);
    position.setY(2500);
    cloud.editPoints().append(map::PointData(position, 200));
    // A default point after a filled one gives the vector two unlike elements, so a swapped or
    // repeated element makes a different cloud.
    cloud.editPoints().append(map::PointData());
    roundTrip<map::MappingFamily>(cloud, &map::MappingFamily::sendPointCloudData,
                                  &map::MappingFamily::pointCloudDataReceived);
}

// The send and received members say "current", which the record type does not, so the pair cannot
// be derived from the type's name.
TEST(FlightDataRoundTrip, Inspection)
{
    insp::Inspection inspection;
    inspection.setId(QString("i-3"));
    inspection.setName(QString("boiler"));
    inspection.editFiles().setPresent(true);
    roundTrip<insp::InspectionFamily>(inspection, &insp::InspectionFamily::sendCurrentInspection,
                                      &insp::InspectionFamily::currentInspectionReceived);
}

TEST(FlightDataRoundTrip, Asset)
{
    ast::Asset asset;
    asset.setOrganizationId(QString("o-1"));
    // Presence is separate from the value: editing the value below does not set it, so without
    // this line the position would sit behind an absent relocalization.
    asset.editRelocalization().setPresent(true);
    asset.editRelocalization().editValue().editPositions().append(
        map::RelocalizationPosition(math::Vector3(1, 2, 3), QString("chunk-1.pcd")));
    roundTrip<ast::AssetFamily>(asset, &ast::AssetFamily::sendAsset, &ast::AssetFamily::assetReceived);
}
