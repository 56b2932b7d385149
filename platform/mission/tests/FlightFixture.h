/*
 * Sets up a flight on disk and in memory for tests to save, load and compare. FlightFixture writes
 * a flight file from one set of descriptor data, then opens a Flight over a FlightDescriptor built
 * from the same data. fillFlight fills that flight through its managers, and a second flight from
 * makeFlight can load what was saved. Flights made by one fixture share its descriptor, so an edit
 * through the descriptor reaches them all, and the fixture has to outlive them.
 */
#pragma once

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <mission/VisualParameters.h>

#include <scenedata/PointCloudData.h>

#include <ingest/FlightFileEnvelope.h>
#include <missionfixtures/FlightGenerator.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace korv::missiontest {

/// A flight folder ("flight" in a temporary folder, or in `root` when one is
/// given, so that there is room beside it) holding a flight file written by
/// the envelope's fixture writer, and a flight over it with its own managers.
struct FlightFixture
{
    // Member order matters: `folder` is computed from `dir` and `root`, and `path` from `folder`.
    // Destruction runs backwards, so the flight goes before the descriptor it points to, and the
    // temporary folder goes last.
    QTemporaryDir dir;
    QString root;
    QDir folder{QDir(root.isEmpty() ? dir.path() : root).filePath(QStringLiteral("flight"))};
    QString path = folder.filePath(QStringLiteral("flight.ekvo"));
    std::unique_ptr<FlightDescriptor> descriptor;
    std::unique_ptr<Flight> flight;

    explicit FlightFixture(const QString& uuid = QStringLiteral("3a3b3c3d-0000-4000-8000-000000000001"),
                           const QString& rootFolder = QString())
        : root(rootFolder)
    {
        // QTemporaryDir makes only its own folder, so the "flight" folder below it has to exist
        // before a file is written there.
        folder.mkpath(QStringLiteral("."));
        FlightDescriptorData data(uuid);
        data.setMission(QStringLiteral("Dam"), QStringLiteral("Gallery"), 2, {});
        // The log is only named here, not written; a test that needs the file makes it.
        data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
        data.setEkvoFilePath(path);
        FlightFileEnvelope::writeFixture(path, data);
        descriptor = std::make_unique<FlightDescriptor>(data);
        // Comes after the descriptor is made, because makeFlight passes its raw pointer on.
        flight = makeFlight();
    }

    /// A new flight over the same descriptor, with empty managers.
    std::unique_ptr<Flight> makeFlight() const
    {
        // The flight holds a plain pointer to the fixture's descriptor. The managers start without
        // a parent, so the two calls below tie their lifetime to the flight.
        auto made = std::make_unique<Flight>(descriptor.get(), new PointOfInterestManager(), new MapManager());
        made->pois()->setParent(made.get());
        made->maps()->setParent(made.get());
        return made;
    }

    QByteArray fileBytes() const
    {
        QFile file(path);
        // A file that can't be opened gives the same empty bytes as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& bytes) const
    {
        // Truncating lets a short text replace a longer one without leaving its tail behind.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
};

/// Writes a PNG file whose header gives `size` and whose image data is a
/// few bytes: its size reads at once, its image never decodes.
inline bool pngHeaderOnly(const QString& path, const QSize& size)
{
    return missionfixtures::writePngHeaderOnly(path, size);
}

// Computes each pixel from its place and the seed, so equal arguments give equal images. With seed
// 1 the pixel at x 2, y 3 is red 15, green 40, blue 6; sums beyond 255 wrap around.
inline QImage patternImage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 13 + seed) % 256, (x + y + seed) % 256));
    }
    return image;
}

/// Fills a flight with one of everything a flight file keeps.
inline void fillFlight(Flight& flight, const QDir& folder)
{
    // Built from the inside out: the picture and its annotations first, then the snapshot that
    // takes the picture, then the point that takes the snapshot.
    auto* poi = new PointOfInterest(QStringLiteral("poi-1"));
    poi->setName(QStringLiteral("Crack"));
    poi->setComment(QStringLiteral("left of the door"));
    poi->setTags({QStringLiteral("concrete"), QStringLiteral("urgent")});
    poi->setCriticality(Criticality::High);
    auto* picture = new Picture(patternImage(32, 24, 1));
    PictureProperties* properties = picture->editProperties();
    properties->setPixelLength(Length(1.5, mm, true));
    properties->setContrast(1.25);
    properties->setThermalColorMap(ColorMap::Iron);
    properties->setThermalMinMax(100, 4000);
    // Annotations are built on the picture's properties, so the picture has to exist first.
    auto* point = new PointAnnotation(picture->properties());
    point->setText(QStringLiteral("1"));
    point->setPosition(QPointF(4.5, 6.25));
    auto* line = new LineAnnotation(picture->properties());
    line->setText(QStringLiteral("gap"));
    line->setLine(QLineF(1, 2, 30, 20));
    line->setMeasured(true);
    picture->addAnnotation(point);
    picture->addAnnotation(line);
    picture->addAnnotation(new Annotation(Annotation::Circle, picture->properties()));
    picture->setNextAnnotationId(3);
    auto* snapshot = new Snapshot(QStringLiteral("snap-1"), picture);
    snapshot->setSourceFlightId(QStringLiteral("other-flight"));
    snapshot->setLogTime(Time(12.5, sec, true));
    // The quaternion has unit length (4 × 0.25 = 1), so it is a proper rotation.
    snapshot->setReadings(Length(2.5, m, true),
                          Position(Time(12.5, sec, true), QVector3D(1, 2, 3), QQuaternion(0.5f, 0.5f, 0.5f, 0.5f)),
                          RadiationDoseRate(0.25, uSvh, true));
    snapshot->setComment(QStringLiteral("seen twice"));
    snapshot->setContextPictures({folder.filePath(QStringLiteral("context.jpg"))});
    // The second snapshot added here has no picture, which covers the null case beside the full
    // one.
    poi->addSnapshot(snapshot);
    poi->addSnapshot(new Snapshot(QStringLiteral("snap-2"), nullptr));
    flight.pois()->addPoi(poi);
    auto* second = new PointOfInterest(QStringLiteral("poi-2"));
    second->setEnabled(false);
    flight.pois()->addPoi(second);

    // QMatrix4x4 takes its values row by row, so the fourth value of the first three rows is the
    // translation (5, 6, 7).
    auto* map = new MapData(QStringLiteral("map-1"), QStringLiteral("Run 1"), folder.filePath(QStringLiteral("maps/run1")),
                            false, QMatrix4x4(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1));
    map->setRemovable(false);
    map->addPointCloud(new PointCloudData(QStringLiteral("pc"), QStringLiteral("cloud"),
                                          folder.filePath(QStringLiteral("maps/run1/cloud.pcd")), true,
                                          MapElementData::origin(), 2, map));
    flight.maps()->add(map);
    auto* temporary = new MapData(QStringLiteral("map-tmp"), QStringLiteral("Live"), true, MapElementData::origin());
    temporary->setTemporary(true);
    flight.maps()->add(temporary);

    flight.visualParameters()->setAutoAssociateData(false);
    flight.visualParameters()->setDataAssociatedWithTrajectory(AssociatedData::Radiation);
    // Setting bounds by hand also turns the automatic range off, as VisualParametersTest in
    // FlightTest.cpp checks.
    flight.visualParameters()->editRadiationDoseRateRange().setBounds(RadiationDoseRate(0.1, uSvh, true),
                                                                     RadiationDoseRate(3, uSvh, true));
    flight.setPoisImported(true);
}

} // namespace korv::missiontest
