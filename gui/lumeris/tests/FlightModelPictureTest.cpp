// 3D context pictures of the flight model, drawn by the 3D view through
// OpenGL (the program runs on a display of its own: Xvfb and Mesa).

#include "FlightModelFixture.h"

#include <lumerismodel/FlightModel.h>

#include <poiviewmodel/PointOfInterestModel.h>
#include <viewer/Viewer3dModel.h>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace korv;
using namespace korv::flighttest;

namespace {

// ImageMagick's "<format> <width> <height>" of a picture file.
QString identify(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(IDENTIFY_PROGRAM), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// The picture is written into the flight's folder and added to the point's
// first snapshot only; a thumbnail has the asked size; removing the
// picture deletes it and drops the reference.
TEST(FlightModelPictures, ContextPictureGoesToTheFirstSnapshot)
{
    FlightSetup setup;
    setup.addCloud();
    setup.giveRobot();
    PointOfInterest* poi = setup.addPoint(QStringLiteral("p1"), true);
    poi->addSnapshot(new Snapshot(QStringLiteral("p1-second"), nullptr));
    FlightModel model(setup.flight.get(), nullptr);
    model.viewer3d()->setViewportSize(QSize(96, 64));
    QObject owner;
    PointOfInterestModel* poiModel = model.createPointOfInterest(QStringLiteral("p1"), &owner);
    ASSERT_NE(poiModel, nullptr);

    model.screenshot3d(poiModel);
    const QStringList pictures = poi->snapshots().at(0)->contextPictures();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(poi->snapshots().at(1)->contextPictures().isEmpty());
    const QFileInfo picture(pictures.first());
    EXPECT_EQ(picture.absolutePath(), QFileInfo(setup.folder.path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^p1-context3d-[0-9a-f-]{36}\\.png$"))
                    .match(picture.fileName())
                    .hasMatch())
        << picture.fileName().toStdString();
    EXPECT_EQ(identify(picture.filePath()), QStringLiteral("PNG 96 64"));

    const QString thumbnail = setup.temp.filePath(QStringLiteral("thumbnail.png"));
    EXPECT_TRUE(model.generateThumbnail(thumbnail, 40, 30));
    EXPECT_EQ(identify(thumbnail), QStringLiteral("PNG 40 30"));

    model.removeScreenshot3d(picture.filePath());
    EXPECT_FALSE(picture.exists());
    EXPECT_TRUE(poi->snapshots().at(0)->contextPictures().isEmpty());
}

} // namespace
