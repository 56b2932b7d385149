/*
 * Fetches a robot record and then the information of each device it lists, with one request open
 * at a time. The robot's answer fills a queue, each device answer takes its entry out and triggers
 * the request for the new front, and an empty queue ends the run with the signal. The state
 * decides which kind of answer is taken.
 */
#include "IdentificationClient.h"

#include <kelserviceqt/AnswerSource.h>

namespace kelserviceqt {

IdentificationClient::IdentificationClient(id::IdentificationFamily* family, int defaultHeaderId, quint8 source,
                                           QObject* parent)
    : QObject(parent)
    , m_family(family)
    , m_defaultHeaderId(defaultHeaderId)
    , m_source(source)
{
    connect(m_family, &id::IdentificationFamily::robotReceived, this,
            [this](const id::Robot& robot, const kelnetqt::Header& header) { onRobotReceived(robot, header); });
    connect(m_family, &id::IdentificationFamily::deviceInfoReceived, this,
            [this](const id::DeviceInfo& info, const kelnetqt::Header& header) { onDeviceInfoReceived(info, header); });
}

void IdentificationClient::start(quint8 destination)
{
    // Destination and state are set before sending, so that an answer arriving while the send is
    // still running is accepted.
    m_destination = destination;
    m_state = GettingRobot;
    sendGetRobot();
}

bool IdentificationClient::hasFinished() const
{
    return m_state == Finished;
}

void IdentificationClient::sendGetRobot()
{
    m_family->sendGetRobot(m_defaultHeaderId, routedTo(m_source, m_destination));
}

void IdentificationClient::sendGetDeviceInfo(const id::Device& device)
{
    m_family->sendGetDeviceInfo(id::GetDeviceInfo(device), m_defaultHeaderId, routedTo(m_source, m_destination));
}

void IdentificationClient::onRobotReceived(const id::Robot& robot, const kelnetqt::Header& header)
{
    if (m_state != GettingRobot || !comesFrom(header, m_destination, m_linkEndpoints))
        return;
    m_robot = robot;
    m_state = GettingDevices;
    for (const id::Device& device : robot.devices())
        m_queue.append(device);
    getNextDeviceOrFinish();
}

void IdentificationClient::onDeviceInfoReceived(const id::DeviceInfo& info, const kelnetqt::Header& header)
{
    if (m_state != GettingDevices || !comesFrom(header, m_destination, m_linkEndpoints))
        return;
    // Stored under the identifier in the answer, even if that device was not queued. In that case
    // nothing leaves the queue and the front device is asked again.
    m_devices.insert(info.identifier(), info);
    m_queue.removeOne(info.identifier());
    getNextDeviceOrFinish();
}

void IdentificationClient::getNextDeviceOrFinish()
{
    // The front entry stays queued until its answer arrives.
    if (!m_queue.isEmpty())
        sendGetDeviceInfo(m_queue.first());
    else
        finish();
}

void IdentificationClient::finish()
{
    // Set before the signal, so a slot already sees the client finished and may call start again.
    m_state = Finished;
    Q_EMIT finished(m_robot, m_devices);
}

} // namespace kelserviceqt
