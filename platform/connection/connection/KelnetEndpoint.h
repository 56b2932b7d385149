#pragma once

#include <connection/connection_export.h>

#include <camerawire/CameraFamily.h>
#include <identitywire/IdentificationFamily.h>
#include <kelnetqt/GlobalDispatcher.h>
#include <logbookwire/LogbookFamily.h>
#include <protocolwire/ProtocolFamily.h>
#include <radiationwire/RadiationFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <surveywire/SurveyFamily.h>
#include <systemwire/SystemFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <QObject>

namespace korv {

/// One protocol endpoint of this application: a global dispatcher holding the
/// message families the feeds and the service clients use (identification,
/// protocol versions, logbook, camera, sensors, survey, state, system, thermal
/// and radiation), all sharing the dispatcher's one version table.
///
/// The families are children of the endpoint and live as long as it does.
/// An endpoint may be built on any thread (a loading worker builds one
/// without parent for one packet log); it and its families then belong to
/// that thread.
class CONNECTION_EXPORT KelnetEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit KelnetEndpoint(QObject* parent = nullptr);
    ~KelnetEndpoint() override;

    kelnetqt::GlobalDispatcher* dispatcher() const { return m_dispatcher; }

    id::IdentificationFamily* identification() const { return m_identification; }
    ptc::ProtocolFamily* protocol() const { return m_protocol; }
    lgbk::LogbookFamily* logbook() const { return m_logbook; }
    cam::CameraFamily* camera() const { return m_camera; }
    sens::SensorsFamily* sensors() const { return m_sensors; }
    surv::SurveyFamily* survey() const { return m_survey; }
    st::StateFamily* state() const { return m_state; }
    sys::SystemFamily* system() const { return m_system; }
    thm::ThermalFamily* thermal() const { return m_thermal; }
    rad::RadiationFamily* radiation() const { return m_radiation; }

private:
    kelnetqt::GlobalDispatcher* m_dispatcher;
    id::IdentificationFamily* m_identification;
    ptc::ProtocolFamily* m_protocol;
    lgbk::LogbookFamily* m_logbook;
    cam::CameraFamily* m_camera;
    sens::SensorsFamily* m_sensors;
    surv::SurveyFamily* m_survey;
    st::StateFamily* m_state;
    sys::SystemFamily* m_system;
    thm::ThermalFamily* m_thermal;
    rad::RadiationFamily* m_radiation;
};

} // namespace korv
