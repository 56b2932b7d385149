#pragma once

#include <globalwire/globalwire_export.h>
#include <kelnetqt/GlobalDispatcher.h>

namespace ast {
class AssetFamily;
}
namespace autom {
class AutomationFamily;
}
namespace bld {
class BootloaderFamily;
}
namespace calib {
class CalibrationFamily;
}
namespace cam {
class CameraFamily;
}
namespace comm {
class CommunicationFamily;
}
namespace ctrl {
class ControlFamily;
}
namespace dbg {
class DebugFamily;
}
namespace ent {
class EntitiesFamily;
}
namespace flt {
class FlightFamily;
}
namespace fdb {
class FlightDatabaseFamily;
}
namespace geo {
class GeoFamily;
}
namespace id {
class IdentificationFamily;
}
namespace insp {
class InspectionFamily;
}
namespace lgbk {
class LogbookFamily;
}
namespace logger {
class LoggerFamily;
}
namespace mntc {
class MaintenanceFamily;
}
namespace map {
class MappingFamily;
}
namespace math {
class MathFamily;
}
namespace org {
class OrganizationFamily;
}
namespace oust {
class OusterFamily;
}
namespace poi {
class PointOfInterestFamily;
}
namespace pwr {
class PowerFamily;
}
namespace prop {
class PropulsionFamily;
}
namespace ptc {
class ProtocolFamily;
}
namespace qual {
class QualifiedFamily;
}
namespace rad {
class RadiationFamily;
}
namespace rid {
class RemoteIdFamily;
}
namespace sfty {
class SafetyFamily;
}
namespace sens {
class SensorsFamily;
}
namespace st {
class StateFamily;
}
namespace sty {
class StyleFamily;
}
namespace surv {
class SurveyFamily;
}
namespace sys {
class SystemFamily;
}
namespace tag {
class TagsFamily;
}
namespace thm {
class ThermalFamily;
}
namespace ut {
class UltrasonicThicknessFamily;
}
namespace usr {
class UserFamily;
}
namespace vio {
class VioModuleFamily;
}

namespace glob {

// The protocol dispatcher with every message family of the system: it creates
// one object of each family class as its child, in alphabetical order of the
// class names, and adds them all in that order once they exist. The families
// are reached through families(), keyed by family id; each reads the
// dispatcher's version table and sends through it, and all are destroyed with
// it.
class GLOBALWIRE_EXPORT GlobalDispatcher : public kelnetqt::GlobalDispatcher
{
    Q_OBJECT
public:
    explicit GlobalDispatcher(QObject* parent = nullptr);

private:
    ast::AssetFamily* m_asset;
    autom::AutomationFamily* m_automation;
    bld::BootloaderFamily* m_bootloader;
    calib::CalibrationFamily* m_calibration;
    cam::CameraFamily* m_camera;
    comm::CommunicationFamily* m_communication;
    ctrl::ControlFamily* m_control;
    dbg::DebugFamily* m_debug;
    ent::EntitiesFamily* m_entities;
    flt::FlightFamily* m_flight;
    fdb::FlightDatabaseFamily* m_flightDatabase;
    geo::GeoFamily* m_geo;
    id::IdentificationFamily* m_identification;
    insp::InspectionFamily* m_inspection;
    lgbk::LogbookFamily* m_logbook;
    logger::LoggerFamily* m_logger;
    mntc::MaintenanceFamily* m_maintenance;
    map::MappingFamily* m_mapping;
    math::MathFamily* m_math;
    org::OrganizationFamily* m_organization;
    oust::OusterFamily* m_ouster;
    poi::PointOfInterestFamily* m_pointOfInterest;
    pwr::PowerFamily* m_power;
    prop::PropulsionFamily* m_propulsion;
    ptc::ProtocolFamily* m_protocol;
    qual::QualifiedFamily* m_qualified;
    rad::RadiationFamily* m_radiation;
    rid::RemoteIdFamily* m_remoteId;
    sfty::SafetyFamily* m_safety;
    sens::SensorsFamily* m_sensors;
    st::StateFamily* m_state;
    sty::StyleFamily* m_style;
    surv::SurveyFamily* m_survey;
    sys::SystemFamily* m_system;
    tag::TagsFamily* m_tags;
    thm::ThermalFamily* m_thermal;
    ut::UltrasonicThicknessFamily* m_ultrasonicThickness;
    usr::UserFamily* m_user;
    vio::VioModuleFamily* m_vioModule;
};

} // namespace glob
