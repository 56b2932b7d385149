#pragma once

// The drone's side of the protocol for the feed tests: a global dispatcher
// with the families the feeds listen to, whose packets are framed as on the
// wire. `at(us)` stamps a packet's header with a timestamp; header template
// `NoTimestamp` sends packets without one.

#include <camerawire/CameraFamily.h>
#include <identitywire/IdentificationFamily.h>
#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/HeaderGenerator.h>
#include <kelnetqt/Wrapper.h>
#include <radiationwire/RadiationFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <surveywire/SurveyFamily.h>
#include <systemwire/SystemFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <QByteArray>

namespace feedtest {

struct DroneSide
{
    static constexpr int Stamped = 0;
    static constexpr int NoTimestamp = 1;

    DroneSide()
    {
        for (kelnetqt::FamilyDispatcher* family : std::initializer_list<kelnetqt::FamilyDispatcher*>{
                 &identification, &camera, &sensors, &survey, &state, &system, &thermal, &radiation})
            dispatcher.addFamily(family);
        kelnetqt::Header& stamped = dispatcher.headerGenerator()->editHeader(Stamped);
        stamped.setSequence(0, true);
        stamped.setTimestamp(kelnetqt::Timestamp(1), true);
        kelnetqt::Header& plain = dispatcher.headerGenerator()->editHeader(NoTimestamp);
        plain.setSequence(0, true);
        plain.unsetTimestamp();
        QObject::connect(&dispatcher, &kelnetqt::GlobalDispatcher::packetOutput, &framer,
                         &kelnetqt::Wrapper::sendPacket);
        QObject::connect(&framer, &kelnetqt::Wrapper::sendBytes, &framer,
                         [this](const QByteArray& frame) { bytes.append(frame); });
    }

    // The override that gives a packet the timestamp us.
    static kelnetqt::Header::OverrideFunc at(quint64 us)
    {
        return [us](kelnetqt::Header& header) { header.setTimestamp(kelnetqt::Timestamp(us), true); };
    }

    // The frames written since the last call.
    QByteArray take()
    {
        QByteArray out;
        out.swap(bytes);
        return out;
    }

    kelnetqt::GlobalDispatcher dispatcher;
    id::IdentificationFamily identification;
    cam::CameraFamily camera;
    sens::SensorsFamily sensors;
    surv::SurveyFamily survey;
    st::StateFamily state;
    sys::SystemFamily system;
    thm::ThermalFamily thermal;
    rad::RadiationFamily radiation;
    kelnetqt::Wrapper framer;
    QByteArray bytes;
};

} // namespace feedtest
