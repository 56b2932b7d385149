// Writes something to try the desktop program with, through the project's
// own fixture writers: samplegen <folder>.
//
//   <folder>/drone/log-drive/LOGS, <folder>/drone/media-drive/DCIM
//       an older drone's two drives with two flights to import (their log
//       and video folders are chosen on the Import page);
//   <folder>/flight/flight-00000/flight.ekvo
//       a flight to open, with a uuid of its own: a ten-second video, its
//       packet log, three points of interest with annotated pictures and a
//       small point cloud in a map.
#include "SampleFlight.h"

#include <ingest/FlightFileEnvelope.h>
#include <ingestfixtures/IngestFixture.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <missionfixtures/FlightGenerator.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUuid>

#include <cmath>
#include <cstdio>

using korv::testing::FlightFixture;
using korv::testing::IngestFixture;

namespace {

bool fail(const QString& what)
{
    std::fprintf(stderr, "samplegen: %s\n", qPrintable(what));
    return false;
}

/// A spiral of coloured points around the flight's path, as ASCII PCD.
bool writeCloud(const QString& path)
{
    constexpr int count = 2000;
    QByteArray text = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\n"
                      "TYPE F F F U\nCOUNT 1 1 1 1\nWIDTH "
        + QByteArray::number(count) + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS " + QByteArray::number(count)
        + "\nDATA ascii\n";
    for (int i = 0; i < count; ++i) {
        const double turn = i / 100.0;
        const double x = 5 * std::cos(turn * 2 * M_PI);
        const double y = 5 * std::sin(turn * 2 * M_PI);
        const double z = i / 200.0;
        const quint32 rgb = (quint32(55 + 10 * z * 20) % 256) << 16 | quint32(120) << 8 | quint32(255 - (i % 200));
        text += QByteArray::number(x, 'f', 3) + ' ' + QByteArray::number(y, 'f', 3) + ' ' + QByteArray::number(z, 'f', 3)
            + ' ' + QByteArray::number(rgb) + '\n';
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

bool writeDrone(const QString& root)
{
    QString error;
    if (!IngestFixture::makeModel2Drives(root, &error))
        return fail(error);
    const QString video = QDir(root).filePath(QStringLiteral("sample-video.mov"));
    if (!FlightFixture::makeVideo(video, FlightFixture::VideoKind::LongGop, 4, 640, 360, &error))
        return fail(error);
    for (int index = 0; index < IngestFixture::model2Flights().size(); ++index) {
        if (!IngestFixture::replaceModel2Videos(root, index, video, &error))
            return fail(error);
    }
    QFile::remove(video);
    return true;
}

bool writeFlight(const QDir& root, QString* flightFile)
{
    korv::FlightDescriptorData data = korv::missionfixtures::generatedFlight(root, 0);
    // A flight of its own: samples written twice live side by side in the
    // library, which knows a flight by its uuid.
    data.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    data.setDuration(korv::Time(FlightFixture::Seconds, korv::sec, true));
    data.setHasMap(true);
    const QDir folder = QFileInfo(data.ekvoFilePath()).absoluteDir();
    const QString mapFolder = QStringLiteral("maps/sample");
    const QString cloud = mapFolder + QStringLiteral("/cloud.pcd");
    const QJsonObject flight =
        korv::missionfixtures::flightWithOneCloud(QStringLiteral("sample"), mapFolder, cloud, QStringLiteral("Spiral"));
    QString error;
    if (!folder.mkpath(mapFolder) || !writeCloud(folder.filePath(cloud)))
        return fail(QStringLiteral("cannot write the point cloud in ") + folder.path());
    if (!samples::writeSampleFlight(data, flight, &error))
        return fail(error);

    // The points of interest, through the flight file's own reader and writer.
    korv::FlightDescriptor descriptor(data);
    korv::PointOfInterestManager pois;
    korv::MapManager maps;
    korv::Flight opened(&descriptor, &pois, &maps);
    if (!korv::FlightFile::loadFlight(&opened, &error))
        return fail(error);
    korv::missionfixtures::fillFlight(opened, 3, 1, QSize(640, 360));
    if (!korv::FlightFile::saveFlight(&opened, &error))
        return fail(error);
    *flightFile = data.ekvoFilePath();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = samples::offscreenApplication(argc, argv);
    const QStringList args = app->arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: samplegen <folder>\n");
        return 1;
    }
    const QDir out(args.at(1));
    const QString drone = out.filePath(QStringLiteral("drone"));
    const QDir flights(out.filePath(QStringLiteral("flight")));
    if (QFileInfo::exists(drone) || flights.exists()) {
        std::fprintf(stderr, "samplegen: %s already holds samples\n", qPrintable(out.absolutePath()));
        return 1;
    }
    QString flightFile;
    if (!out.mkpath(QStringLiteral("drone")) || !flights.mkpath(QStringLiteral(".")) || !writeDrone(drone)
        || !writeFlight(flights, &flightFile))
        return 2;
    std::printf("A drone's drives to import: log folder %s, video folder %s\n",
                qPrintable(QDir(IngestFixture::logDrive(drone)).absolutePath()),
                qPrintable(QDir(IngestFixture::mediaDrive(drone)).absolutePath()));
    std::printf("A flight to open: %s\n", qPrintable(QFileInfo(flightFile).absoluteFilePath()));
    return 0;
}
