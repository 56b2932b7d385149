// 3D context pictures of the flight model, drawn by the 3D view through
// OpenGL (the program runs on a display of its own: Xvfb and Mesa), and the
// 3D view's picture as the drone moves.

#include "FlightModelFixture.h"

#include <lumerismodel/FlightModel.h>

#include <poiviewmodel/PointOfInterestModel.h>
#include <viewer/Viewer3dModel.h>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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

// The drone moving over a still scene is drawn over the kept picture of the
// scene: each picture equals one drawn from scratch at the same time.
TEST(ScenePictures, TheDroneMovedOverTheKeptSceneDrawsAsAFreshOne)
{
    FlightSetup setup;
    setup.addCloud();
    const QDir folder(setup.temp.filePath(QStringLiteral("path")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    QFile trajectory(folder.filePath(QStringLiteral("path.traj")));
    ASSERT_TRUE(trajectory.open(QIODevice::WriteOnly));
    trajectory.write("t x y z qx qy qz qw\n");
    for (int i = 0; i <= 10; ++i)
        trajectory.write(QByteArray::number(i) + ' ' + QByteArray::number(i) + " 2 " + QByteArray::number(i)
                         + " 0 0 0 1\n");
    trajectory.close();
    ASSERT_TRUE(setup.maps.add(MapManager::loadMapFolder(folder.path(), seconds(0), false)));

    const QSize size(160, 120);
    Viewer3dModel kept;
    Viewer3dModel fresh;
    for (Viewer3dModel* viewer : {&kept, &fresh}) {
        viewer->setMaps(&setup.maps);
        viewer->setRobot(&setup.robot);
        waitForClouds(viewer);
    }
    kept.setRobotLogTime(seconds(1));
    const QImage first = kept.renderImage(size);
    if (first.isNull())
        GTEST_SKIP() << "no OpenGL";
    for (const double time : {8.0, 3.0}) {
        kept.setRobotLogTime(seconds(time));
        fresh.setRobotLogTime(seconds(time));
        const QImage moved = kept.renderImage(size);
        EXPECT_NE(moved, first) << time;
        EXPECT_EQ(moved, fresh.renderImage(size)) << time;
    }
}

} // namespace
