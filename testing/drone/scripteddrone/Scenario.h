#pragma once

// What a scripted drone knows and answers: its logbook flights, its robot
// record and device information, and the family versions it announces.
//
// A scenario file is one JSON object (every member optional):
//
//     {
//       "flights":  [{"uid": "f-1", "version": 3, "json": "{\"alerts\":[]}"}, ...],
//       "robot":    <the JSON form of id::Robot>,
//       "devices":  [<the JSON form of id::DeviceInfo>, ...],
//       "families": [{"family": 9, "version": 7, "hash": 32036}, ...]
//     }
//
// Flights are listed in file order; "json" is the flight data text sent
// unchanged. Without "families" the drone announces the families it holds
// itself (identification, protocol and logbook, at their own versions).

#include <identitywire/DeviceInfo.h>
#include <identitywire/Robot.h>
#include <protocolwire/FamilyVersion.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace dronetest {

struct Scenario
{
    struct Flight
    {
        QString uid;
        quint16 version = 0;
        QString json;
    };

    QList<Flight> flights;
    id::Robot robot;
    QList<id::DeviceInfo> devices;
    std::optional<QList<ptc::FamilyVersion>> families;

    QJsonObject toJson() const;
    // The scenario of a JSON object; members of the wrong kind give an error naming them.
    static std::optional<Scenario> fromJson(const QJsonObject& object, QString* error = nullptr);

    // Written whole; false with a message on failure.
    bool save(const QString& path, QString* error = nullptr) const;
    static std::optional<Scenario> load(const QString& path, QString* error = nullptr);
};

} // namespace dronetest
