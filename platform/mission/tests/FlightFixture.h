#pragma once

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>

#include <ingest/FlightFileEnvelope.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace korv::missiontest {

/// A flight folder holding a flight file written by the envelope's fixture
/// writer, and a flight over it with its own managers.
struct FlightFixture
{
    QTemporaryDir dir;
    QDir folder{dir.path()};
    QString path = folder.filePath(QStringLiteral("flight.ekvo"));
    std::unique_ptr<FlightDescriptor> descriptor;
    std::unique_ptr<Flight> flight;

    explicit FlightFixture(const QString& uuid = QStringLiteral("3a3b3c3d-0000-4000-8000-000000000001"))
    {
        FlightDescriptorData data(uuid);
        data.setMission(QStringLiteral("Dam"), QStringLiteral("Gallery"), 2, {});
        data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
        data.setEkvoFilePath(path);
        FlightFileEnvelope::writeFixture(path, data);
        descriptor = std::make_unique<FlightDescriptor>(data);
        flight = makeFlight();
    }

    /// A new flight over the same descriptor, with empty managers.
    std::unique_ptr<Flight> makeFlight() const
    {
        auto made = std::make_unique<Flight>(descriptor.get(), new PointOfInterestManager(), new MapManager());
        made->pois()->setParent(made.get());
        made->maps()->setParent(made.get());
        return made;
    }

    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
};

} // namespace korv::missiontest
