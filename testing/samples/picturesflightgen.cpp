// Writes a flight with many large pictures, to try the program's pictures,
// exports and reports at size, through the project's own fixture writers:
//
//   picturesflightgen <folder> <points> [<width> <height>]
//
// <folder>/flight-00000/flight.ekvo: a ten-second video, its packet log, and
// <points> points of interest (default 500), each with one snapshot whose
// picture is a <width> × <height> PNG (default 4000 × 3000, like a
// photograph: gradients and grain) under snapshots/ with a point and a
// measured line on it. The picture files are hard links to one file, so the
// folder takes the room of one picture; each is a picture of its own to the
// program.
#include "SampleFlight.h"

#include <mission/Annotation.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <missionfixtures/FlightGenerator.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QUuid>

#include <cstdio>

#include <unistd.h>

using korv::testing::FlightFixture;

namespace {

int fail(const QString& what)
{
    std::fprintf(stderr, "picturesflightgen: %s\n", qPrintable(what));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = samples::offscreenApplication(argc, argv);
    const QStringList args = app->arguments();
    bool ok = args.size() == 3 || args.size() == 5;
    const int points = ok ? args.at(2).toInt(&ok) : 0;
    QSize size(4000, 3000);
    if (ok && args.size() == 5)
        size = QSize(args.at(3).toInt(), args.at(4).toInt());
    if (!ok || points < 1 || size.isEmpty()) {
        std::fprintf(stderr, "usage: picturesflightgen <folder> <points> [<width> <height>]\n");
        return 1;
    }
    const QDir root(args.at(1));
    korv::FlightDescriptorData data = korv::missionfixtures::generatedFlight(root, 0);
    data.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    data.setDuration(korv::Time(FlightFixture::Seconds, korv::sec, true));
    const QDir folder = QFileInfo(data.ekvoFilePath()).absoluteDir();
    if (folder.exists())
        return fail(folder.path() + QStringLiteral(" already exists"));
    QString error;
    if (!folder.mkpath(korv::FlightFile::PicturesFolderName))
        return fail(QStringLiteral("cannot write in ") + folder.path());
    if (!samples::writeSampleFlight(data, QJsonObject(), &error))
        return fail(error);

    const QString original = folder.filePath(QStringLiteral("picture.png"));
    if (!korv::missionfixtures::photographLike(size).save(original, "png"))
        return fail(QStringLiteral("cannot write ") + original);

    korv::FlightDescriptor descriptor(data);
    korv::PointOfInterestManager pois;
    korv::MapManager maps;
    korv::Flight flight(&descriptor, &pois, &maps);
    if (!korv::FlightFile::loadFlight(&flight, &error))
        return fail(error);
    for (int p = 0; p < points; ++p) {
        auto* poi = new korv::PointOfInterest(QStringLiteral("poi-%1").arg(p, 4, 10, QLatin1Char('0')));
        poi->setName(QStringLiteral("Point %1").arg(p + 1));
        poi->setCriticality(korv::Criticality::Level(p % 5));
        const QString snapshotId = poi->id() + QStringLiteral("-s0");
        // Under the name the flight file gives it: named as it is.
        const QString file =
            folder.filePath(korv::FlightFile::PicturesFolderName + QLatin1Char('/') + snapshotId + QStringLiteral(".png"));
        auto* picture = new korv::Picture;
        if (::link(QFile::encodeName(original).constData(), QFile::encodeName(file).constData()) != 0
            || !picture->setImageFile(file)) {
            delete picture;
            return fail(QStringLiteral("cannot make ") + file);
        }
        picture->editProperties()->setPixelLength(korv::Length(1, korv::mm, true));
        auto* point = new korv::PointAnnotation(picture->properties());
        point->setPosition(QPointF(size.width() / 3 + 0.5, size.height() / 3 + 0.5));
        point->setText(QStringLiteral("Crack %1").arg(p + 1));
        auto* line = new korv::LineAnnotation(picture->properties());
        line->setLine(QLineF(size.width() / 10.0, size.height() * 0.7, size.width() * 0.6, size.height() * 0.8));
        line->setMeasured(true);
        picture->addAnnotation(point);
        picture->addAnnotation(line);
        auto* snapshot = new korv::Snapshot(snapshotId, picture);
        snapshot->setLogTime(korv::Time(FlightFixture::Seconds * p / points, korv::sec, true));
        poi->addSnapshot(snapshot);
        pois.addPoi(poi);
    }
    if (!korv::FlightFile::saveFlight(&flight, &error))
        return fail(error);
    QFile::remove(original);
    std::printf("%s\n", qPrintable(QFileInfo(data.ekvoFilePath()).absoluteFilePath()));
    return 0;
}
