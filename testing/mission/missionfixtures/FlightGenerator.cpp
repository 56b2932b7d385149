#include "FlightGenerator.h"

#include <mission/Flight.h>
#include <mission/IFlightDatabase.h>
#include <mission/IPointOfInterest.h>

#include <ingest/FlightFileEnvelope.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QPainter>

namespace korv::missionfixtures {

FlightDescriptorData generatedFlight(const QDir& root, int n)
{
    const QDir folder(root.filePath(QStringLiteral("flight-%1").arg(n, 5, 10, QLatin1Char('0'))));
    FlightDescriptorData data(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    data.editRobot()->setRobotType(n % 2 ? DroneSpecType::Tarvo3 : DroneSpecType::Tarvo2);
    data.editRobot()->editRobot()->setSerialNumber(QStringLiteral("T-%1").arg(n % 17));
    data.setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(n) * 3600));
    data.setDuration(Time(60 + n % 600, sec, true));
    data.setMission(QStringLiteral("Site %1").arg(n / 10), QStringLiteral("Flight"), n % 10, data.dateTime());
    data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
    data.setVideoFilesPaths({folder.filePath(QStringLiteral("video_0.mp4"))});
    data.setHasThermal(n % 3 == 0);
    data.setEkvoFilePath(folder.filePath(QStringLiteral("flight.ekvo")));
    return data;
}

int generateFlights(const QDir& root, int count, IFlightDatabase* database)
{
    int written = 0;
    for (int n = 0; n < count; ++n) {
        const FlightDescriptorData data = generatedFlight(root, n);
        if (!QDir().mkpath(QFileInfo(data.ekvoFilePath()).absolutePath())
            || !FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data))
            continue;
        if (database)
            database->addFlight(data);
        ++written;
    }
    return written;
}

namespace {

/// The picture of snapshot `s` of point `p`: `image` painted for it, with two
/// annotations.
Picture* generatedPicture(QImage& image, int p, int s)
{
    image.fill(QColor::fromHsv((p * 37 + s * 11) % 360, 200, 200));
    QPainter(&image).drawText(4, 16, QString::number(p));
    auto* picture = new Picture(image);
    auto* point = new PointAnnotation(picture->properties());
    point->setPosition(QPointF(p % image.width(), s));
    auto* line = new LineAnnotation(picture->properties());
    line->setLine(QLineF(0, 0, p, s + 1));
    picture->addAnnotation(point);
    picture->addAnnotation(line);
    return picture;
}

} // namespace

QJsonObject flightWithOneCloud(const QString& id, const QString& folder, const QString& cloudFile,
                               const QString& cloudName)
{
    return QJsonObject{
        {QStringLiteral("maps"),
         QJsonArray{QJsonObject{
             {QStringLiteral("id"), id},
             {QStringLiteral("name"), id},
             {QStringLiteral("path"), folder},
             {QStringLiteral("active"), true},
             {QStringLiteral("source"), 0},
             {QStringLiteral("removable"), true},
             {QStringLiteral("point_clouds"),
              QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("cloud")},
                                     {QStringLiteral("name"), cloudName},
                                     {QStringLiteral("file"), cloudFile},
                                     {QStringLiteral("active"), true}}}},
             {QStringLiteral("trajectories"), QJsonArray{}},
         }}},
    };
}

void fillFlight(Flight& flight, int pois, int snapshots, const QSize& pictureSize)
{
    QImage image(pictureSize, QImage::Format_RGB32);
    for (int p = 0; p < pois; ++p) {
        auto* poi = new PointOfInterest(QStringLiteral("poi-%1").arg(p, 4, 10, QLatin1Char('0')));
        poi->setName(QStringLiteral("Point %1").arg(p));
        poi->setTags({QStringLiteral("generated")});
        poi->setCriticality(Criticality::Level(p % 5));
        for (int s = 0; s < snapshots; ++s) {
            Picture* picture = pictureSize.isEmpty() ? nullptr : generatedPicture(image, p, s);
            auto* snapshot = new Snapshot(poi->id() + QStringLiteral("-s%1").arg(s), picture);
            snapshot->setLogTime(Time(p + s * 0.1, sec, true));
            poi->addSnapshot(snapshot);
        }
        flight.pois()->addPoi(poi);
    }
}

} // namespace korv::missionfixtures
