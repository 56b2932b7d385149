#pragma once

// Scenarios shared by the scripted drone's tests.

#include <scripteddrone/Scenario.h>

#include <QString>

namespace dronetest {

inline id::Device deviceOf(id::Component::Value component, quint8 sub = 0)
{
    return id::Device(id::Component(component), sub);
}

inline id::DeviceInfo deviceInfoOf(const id::Device& device)
{
    return id::DeviceInfo(device, QString("model-%1.%2").arg(int(device.component())).arg(device.subComponent()),
                          QString("4.1.%1").arg(device.subComponent()),
                          QString("SN-%1-%2").arg(int(device.component())).arg(device.subComponent()), QString("C"));
}

// A robot with a lidar, a camera and four motor controllers, each with its
// device information; `flights` small flights named "flight-<n>".
inline Scenario sampleScenario(int flights = 3)
{
    Scenario scenario;
    const QList<id::Device> devices = {deviceOf(id::Component::Lidar), deviceOf(id::Component::Camera),
                                       deviceOf(id::Component::Esc, 1), deviceOf(id::Component::Esc, 2),
                                       deviceOf(id::Component::Esc, 3), deviceOf(id::Component::Esc, 4)};
    kelnetqt::Vector<id::Device, 32> list;
    for (const id::Device& device : devices) {
        list.append(device);
        scenario.devices.append(deviceInfoOf(device));
    }
    scenario.robot = id::Robot(id::RobotModel(), deviceInfoOf(deviceOf(id::Component::Robot)), list,
                               QString("Tarvo-12"), 0x00AAFFu);
    for (int i = 0; i < flights; ++i)
        scenario.flights.append({QString("flight-%1").arg(i), quint16(i % 5 + 1),
                                 QString(R"({"descriptor":{"flight_number":%1},"alerts":[]})").arg(i)});
    return scenario;
}

// A flight data text of exactly `bytes` bytes of UTF-8, with letters of two bytes in it.
inline QString flightTextOf(int bytes)
{
    const QString head = R"({"alerts":[],"descriptor":{"flight_name":")";
    const QString tail = R"("}})";
    QString name;
    int size = head.toUtf8().size() + tail.toUtf8().size();
    while (size + 2 <= bytes) {
        name += size % 3 ? QChar('a') : QChar(0xE9);
        size += name.back() == QChar('a') ? 1 : 2;
    }
    while (size < bytes) {
        name += QChar('z');
        ++size;
    }
    return head + name + tail;
}

} // namespace dronetest
