#pragma once

// Maps of a flight's 3D scene for the scene model tests: scene data elements
// with fixed ids and names (their files are not read).

#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QList>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace korv::scenetest {

/// (id, name) of one element.
using Element = std::pair<const char*, const char*>;

inline TrajectoryData* trajectory(const Element& element, QObject* parent)
{
    return new TrajectoryData(QString::fromUtf8(element.first), QString::fromUtf8(element.second),
                              QStringLiteral("/nowhere/%1.traj").arg(QString::fromUtf8(element.first)), true,
                              MapElementData::origin(), TrajectoryData::DefaultPointSize,
                              TrajectoryData::DefaultPointColor, TrajectoryData::MaplabRotationCamera,
                              TrajectoryData::MaplabRotationPoints, Time(0, sec, true), TrajectoryData::CameraPosition,
                              parent);
}

inline PointCloudData* pointCloud(const Element& element, QObject* parent)
{
    return new PointCloudData(QString::fromUtf8(element.first), QString::fromUtf8(element.second),
                              QStringLiteral("/nowhere/%1.pcd").arg(QString::fromUtf8(element.first)), true,
                              MapElementData::origin(), PointCloudData::DefaultPointSize, parent);
}

/// A map (without parent) holding the trajectories and clouds, added in
/// list order, each a child of the map.
inline MapData* map(const Element& element, const QList<Element>& trajectories, const QList<Element>& clouds,
                    MapData::Source source = MapData::Cartiva)
{
    auto* made = new MapData(QString::fromUtf8(element.first), QString::fromUtf8(element.second), true,
                             MapElementData::origin());
    made->setSource(source);
    for (const Element& each : trajectories)
        made->addTrajectory(trajectory(each, made));
    for (const Element& each : clouds)
        made->addPointCloud(pointCloud(each, made));
    return made;
}

/// The texts of one column (role Qt::DisplayRole) down a model, in its row order.
inline QStringList column(const QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

/// Keeps the model tester on each model for the life of the test.
inline std::vector<std::unique_ptr<QAbstractItemModelTester>> testAll(std::initializer_list<QAbstractItemModel*> models)
{
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel* each : models)
        testers.push_back(
            std::make_unique<QAbstractItemModelTester>(each, QAbstractItemModelTester::FailureReportingMode::Fatal));
    return testers;
}

} // namespace korv::scenetest
