#pragma once

#include <identityclient/identityclient_export.h>

#include <identitywire/IdentificationFamily.h>

#include <QList>
#include <QMap>
#include <QObject>

namespace kelserviceqt {

using RobotDevices = QMap<id::Device, id::DeviceInfo>;

// Asks one endpoint of a drone for its identity over the identification
// family: the robot record first, then the device information of every
// device the robot lists, one request at a time; `finished` carries the
// robot and the map of device information once the last answer is in.
//
// Answers are taken only from the endpoint asked (the packet's source or its
// routing's original source), a Robot only while getting the robot and a
// DeviceInfo only while getting the devices; anything else is ignored. An
// answer without routing that arrives over a link serving the asked endpoint
// (see `setLinkEndpoints`) counts as from it: such a link marks every packet
// with one of its endpoints, whichever of them sent it. The
// device map is never emptied: a second `start` keeps the entries of devices
// the robot no longer lists. No timer and no retry of its own.
class IDENTITYCLIENT_EXPORT IdentificationClient : public QObject
{
    Q_OBJECT

public:
    IdentificationClient(id::IdentificationFamily* family, int defaultHeaderId, quint8 source,
                         QObject* parent = nullptr);

    void start(quint8 destination);
    // The endpoints that one link serves together (the drone's endpoints
    // behind one connection); empty (the default) when each link serves one.
    void setLinkEndpoints(const QList<quint8>& endpoints) { m_linkEndpoints = endpoints; }
    const QList<quint8>& linkEndpoints() const { return m_linkEndpoints; }
    const id::Robot& robot() const { return m_robot; }
    const RobotDevices& devices() const { return m_devices; }
    bool hasFinished() const;

Q_SIGNALS:
    void finished(const id::Robot& robot, const kelserviceqt::RobotDevices& devices);

private:
    enum State
    {
        Idle = 0,
        GettingRobot = 1,
        GettingDevices = 2,
        Finished = 3,
    };

    void sendGetRobot();
    void sendGetDeviceInfo(const id::Device& device);
    void onRobotReceived(const id::Robot& robot, const kelnetqt::Header& header);
    void onDeviceInfoReceived(const id::DeviceInfo& info, const kelnetqt::Header& header);
    void getNextDeviceOrFinish();
    void finish();

    id::IdentificationFamily* m_family;
    int m_defaultHeaderId;
    quint8 m_source;
    quint8 m_destination = 0;
    QList<quint8> m_linkEndpoints;
    id::Robot m_robot;
    RobotDevices m_devices;
    QList<id::Device> m_queue;
    int m_state = Idle;
};

} // namespace kelserviceqt

Q_DECLARE_METATYPE(kelserviceqt::RobotDevices)
