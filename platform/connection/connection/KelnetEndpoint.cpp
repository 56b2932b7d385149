/*
 * Builds one dispatcher and registers ten message families with it, then deletes the families in
 * reverse order of creation.
 */
#include "KelnetEndpoint.h"

namespace korv {

KelnetEndpoint::KelnetEndpoint(QObject* parent)
    : QObject(parent),
      m_dispatcher(new kelnetqt::GlobalDispatcher(this)),
      m_identification(new id::IdentificationFamily(this)),
      m_protocol(new ptc::ProtocolFamily(this)),
      m_logbook(new lgbk::LogbookFamily(this)),
      m_camera(new cam::CameraFamily(this)),
      m_sensors(new sens::SensorsFamily(this)),
      m_survey(new surv::SurveyFamily(this)),
      m_state(new st::StateFamily(this)),
      m_system(new sys::SystemFamily(this)),
      m_thermal(new thm::ThermalFamily(this)),
      m_radiation(new rad::RadiationFamily(this))
{
    // Naming the initializer_list type converts the differently typed pointers to their common
    // base, which a bare braced list could not deduce. A new family must be added here too, or the
    // dispatcher is never given it.
    for (kelnetqt::FamilyDispatcher* family :
         std::initializer_list<kelnetqt::FamilyDispatcher*>{m_identification, m_protocol, m_logbook, m_camera,
                                                            m_sensors, m_survey, m_state, m_system, m_thermal,
                                                            m_radiation})
        m_dispatcher->addFamily(family);
}

// The families go before the dispatcher that holds their version table.
KelnetEndpoint::~KelnetEndpoint()
{
    // A deleted child leaves its parent's list, so ~QObject does not delete it a second time.
    delete m_radiation;
    delete m_thermal;
    delete m_system;
    delete m_state;
    delete m_survey;
    delete m_sensors;
    delete m_camera;
    delete m_logbook;
    delete m_protocol;
    delete m_identification;
}

} // namespace korv
