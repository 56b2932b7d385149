/*
 * Builds the full set of message families and hands each one to the base dispatcher, which does
 * the lookup and routing by family id. The constructor is all there is: it first creates the
 * families as children of the dispatcher, then adds them in the same order. The header only
 * forward-declares the family classes, so their full definitions are needed here, both to create
 * them and to pass them on as base class pointers.
 */
#include "GlobalDispatcher.h"

#include <assetwire/AssetFamily.h>
#include <automationwire/AutomationFamily.h>
#include <bootwire/BootloaderFamily.h>
#include <calibwire/CalibrationFamily.h>
#include <camerawire/CameraFamily.h>
#include <commwire/CommunicationFamily.h>
#include <controlwire/ControlFamily.h>
#include <debugwire/DebugFamily.h>
#include <entitywire/EntitiesFamily.h>
#include <flightdbwire/FlightDatabaseFamily.h>
#include <flightwire/FlightFamily.h>
#include <geowire/GeoFamily.h>
#include <identitywire/IdentificationFamily.h>
#include <inspectionwire/InspectionFamily.h>
#include <logbookwire/LogbookFamily.h>
#include <loggerwire/LoggerFamily.h>
#include <maintwire/MaintenanceFamily.h>
#include <mappingwire/MappingFamily.h>
#include <mathwire/MathFamily.h>
#include <orgwire/OrganizationFamily.h>
#include <ousterwire/OusterFamily.h>
#include <poiwire/PointOfInterestFamily.h>
#include <powerwire/PowerFamily.h>
#include <propulsionwire/PropulsionFamily.h>
#include <protocolwire/ProtocolFamily.h>
#include <qualwire/QualifiedFamily.h>
#include <radiationwire/RadiationFamily.h>
#include <remoteidwire/RemoteIdFamily.h>
#include <safetywire/SafetyFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <stylewire/StyleFamily.h>
#include <surveywire/SurveyFamily.h>
#include <systemwire/SystemFamily.h>
#include <tagwire/TagsFamily.h>
#include <thermalwire/ThermalFamily.h>
#include <userwire/UserFamily.h>
#include <utmwire/UltrasonicThicknessFamily.h>
#include <viomodwire/VioModuleFamily.h>

namespace glob {

// The base class is complete before the first family receives this, but the members after that
// family are not yet set. Members are initialised in the order the header declares them, whatever
// the order of this list, so a new family needs the same place in both, and in the test's table.
// There is no delete: each family has this object as its parent, and QObject's destructor deletes
// the children, after the dispatcher's own parts are gone.
GlobalDispatcher::GlobalDispatcher(QObject* parent)
    : kelnetqt::GlobalDispatcher(parent)
    , m_asset(new ast::AssetFamily(this))
    , m_automation(new autom::AutomationFamily(this))
    , m_bootloader(new bld::BootloaderFamily(this))
    , m_calibration(new calib::CalibrationFamily(this))
    , m_camera(new cam::CameraFamily(this))
    , m_communication(new comm::CommunicationFamily(this))
    , m_control(new ctrl::ControlFamily(this))
    , m_debug(new dbg::DebugFamily(this))
    , m_entities(new ent::EntitiesFamily(this))
    , m_flight(new flt::FlightFamily(this))
    , m_flightDatabase(new fdb::FlightDatabaseFamily(this))
    , m_geo(new geo::GeoFamily(this))
    , m_identification(new id::IdentificationFamily(this))
    , m_inspection(new insp::InspectionFamily(this))
    , m_logbook(new lgbk::LogbookFamily(this))
    , m_logger(new logger::LoggerFamily(this))
    , m_maintenance(new mntc::MaintenanceFamily(this))
    , m_mapping(new map::MappingFamily(this))
    , m_math(new math::MathFamily(this))
    , m_organization(new org::OrganizationFamily(this))
    , m_ouster(new oust::OusterFamily(this))
    , m_pointOfInterest(new poi::PointOfInterestFamily(this))
    , m_power(new pwr::PowerFamily(this))
    , m_propulsion(new prop::PropulsionFamily(this))
    , m_protocol(new ptc::ProtocolFamily(this))
    , m_qualified(new qual::QualifiedFamily(this))
    , m_radiation(new rad::RadiationFamily(this))
    , m_remoteId(new rid::RemoteIdFamily(this))
    , m_safety(new sfty::SafetyFamily(this))
    , m_sensors(new sens::SensorsFamily(this))
    , m_state(new st::StateFamily(this))
    , m_style(new sty::StyleFamily(this))
    , m_survey(new surv::SurveyFamily(this))
    , m_system(new sys::SystemFamily(this))
    , m_tags(new tag::TagsFamily(this))
    , m_thermal(new thm::ThermalFamily(this))
    , m_ultrasonicThickness(new ut::UltrasonicThicknessFamily(this))
    , m_user(new usr::UserFamily(this))
    , m_vioModule(new vio::VioModuleFamily(this))
{
    // Every family exists before the first is added.
    addFamily(m_asset);
    addFamily(m_automation);
    // The order of adding does not follow the family ids: by the test's table the first three are
    // 30, 38 and 254. Lookup goes by id, so code that wants a family must not count on its
    // position.
    addFamily(m_bootloader);
    addFamily(m_calibration);
    addFamily(m_camera);
    addFamily(m_communication);
    addFamily(m_control);
    addFamily(m_debug);
    addFamily(m_entities);
    addFamily(m_flight);
    // The alphabetical order leaves out the Family suffix, so Flight precedes FlightDatabase; with
    // the suffix, FlightDatabaseFamily would sort first.
    addFamily(m_flightDatabase);
    addFamily(m_geo);
    addFamily(m_identification);
    addFamily(m_inspection);
    addFamily(m_logbook);
    addFamily(m_logger);
    addFamily(m_maintenance);
    addFamily(m_mapping);
    addFamily(m_math);
    addFamily(m_organization);
    addFamily(m_ouster);
    addFamily(m_pointOfInterest);
    addFamily(m_power);
    // A family that is created but not added would still live and die with the dispatcher, yet be
    // missing from families().
    addFamily(m_propulsion);
    addFamily(m_protocol);
    addFamily(m_qualified);
    addFamily(m_radiation);
    addFamily(m_remoteId);
    addFamily(m_safety);
    addFamily(m_sensors);
    addFamily(m_state);
    addFamily(m_style);
    addFamily(m_survey);
    addFamily(m_system);
    addFamily(m_tags);
    addFamily(m_thermal);
    addFamily(m_ultrasonicThickness);
    addFamily(m_user);
    // The test expects 39 entries in families() after this call, so each family needs an id of its
    // own.
    addFamily(m_vioModule);
}

} // namespace glob
