// Reports and radiation values written on a disk that runs out of room: the
// export fails with the system's reason and leaves nothing of its own, and
// the file it was to replace stays as it was.

#include <reporting/DocxReportWriter.h>
#include <reporting/RadiationExporter.h>

#include <coretools/WholeFileWriter.h>
#include <fulldisk/FullDisk.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <robot/Robot.h>
#include <veldratest/QtPrinters.h>

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using korv::testing::FullDisk;

namespace {

// Pictures that JPEG cannot shrink much: a report of them needs room.
QImage noise(quint32 seed)
{
    QImage image(400, 300, QImage::Format_RGB32);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(image.bits()), image.sizeInBytes() / 4);
    return image;
}

class ReportFullDisk : public korv::testing::FullDiskTest
{
protected:
    qint64 diskSize() const override { return qint64(4) << 20; }
};

} // namespace

TEST_F(ReportFullDisk, AReportOrRadiationExportThatRunsOutOfRoomLeavesNothingOfItsOwn)
{
    FlightDescriptor descriptor(FlightDescriptorData(QStringLiteral("full")));
    PointOfInterestManager pois;
    MapManager maps;
    Flight flight(&descriptor, &pois, &maps);
    for (int i = 0; i < 3; ++i) {
        auto* poi = new PointOfInterest(QStringLiteral("p%1").arg(i));
        poi->setName(QStringLiteral("Crack %1").arg(i));
        poi->addSnapshot(new Snapshot(QStringLiteral("s%1").arg(i), new Picture(noise(quint32(i) + 1))));
        pois.addPoi(poi);
    }
    Robot robot;
    for (int i = 0; i < 20000; ++i)
        robot.editRadiationLevel()->append(RadiationLevel(
            Time(0.1 * i, sec, true), RadiationDoseRate(0.1 + i * 1e-6, uSvh, true), RadiationDose(i * 1e-4, uSv, true)));
    flight.setRobot(&robot);

    const QStringList names = {QStringLiteral("report.docx"), QStringLiteral("report.pdf"),
                               QStringLiteral("radiation.csv")};
    for (const QString& name : names)
        ASSERT_TRUE(WholeFileWriter::writeFile(disk().filePath(name), "older " + name.toUtf8()));
    const auto before = FullDisk::filesBelow(disk().path());
    // Room for a part of each file, not for a whole one.
    ASSERT_TRUE(disk().fill(8 * 4096)) << qPrintable(disk().error());

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto info = TaskInfoPtr::create();
        const QString path = disk().filePath(name);
        const bool written = name.endsWith(QStringLiteral(".csv"))
                                 ? RadiationExporter::exportRadiationFile(path, &flight, info)
                                 : DocxReportWriter::write(&flight, QStringLiteral(REPORTING_TEMPLATE), path, info);
        EXPECT_FALSE(written);
        EXPECT_EQ(info->result(), Tasks::Failure);
        EXPECT_TRUE(info->message().endsWith(qt_error_string(ENOSPC))) << info->message().toStdString();
    }
    EXPECT_EQ(FullDisk::filesBelow(disk().path()).keys(), before.keys());
    EXPECT_TRUE(FullDisk::filesBelow(disk().path()) == before);
    flight.setRobot(nullptr);
}
