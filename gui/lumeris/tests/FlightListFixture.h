#pragma once

#include <lumerismodel/FlightDescriptorItemModel.h>
#include <lumerismodel/FlightDescriptorListModel.h>
#include <lumerismodel/FlightDescriptorProxyItemModel.h>

#include <mission/FlightDescriptor.h>
#include <robot/FlightDescriptorData.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace korv::testing {

/// One flight for a list: a uuid, a drone type, a start date (minutes after
/// a fixed day), whether it has a video and its import state.
inline FlightDescriptorData flightData(const QString& uuid, DroneSpecType::Type type, int minutes,
                                       bool video = true)
{
    FlightDescriptorData data(uuid);
    data.editRobot()->setRobotType(type);
    data.setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC).addSecs(minutes * 60));
    if (video)
        data.setVideoFilesPaths({QStringLiteral("/videos/%1.MP4").arg(uuid)});
    return data;
}

inline FlightDescriptor* addFlight(FlightDescriptorList& list, const FlightDescriptorData& data,
                                   FlightDescriptor::ImportState state = FlightDescriptor::NotImported)
{
    auto* descriptor = new FlightDescriptor(data);
    descriptor->setImportState(state);
    list.add({descriptor});
    return descriptor;
}

/// Keeps the model tester on every model of a flight list (the item model,
/// its selection proxy, the display proxy and its grouping by inspection)
/// for the life of the test.
inline std::vector<std::unique_ptr<QAbstractItemModelTester>> testAll(FlightDescriptorListModel& model)
{
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel* each :
         {model.model(), model.proxy(), model.proxyByInspection(),
          static_cast<QAbstractItemModel*>(model.itemModel()->findChild<FlightDescriptorProxyItemModel*>())})
        testers.push_back(
            std::make_unique<QAbstractItemModelTester>(each, QAbstractItemModelTester::FailureReportingMode::Fatal));
    return testers;
}

/// The uuids down a column-3 view of a model, in its row order.
inline QStringList uuidsOf(const QAbstractItemModel* model)
{
    QStringList uuids;
    for (int row = 0; row < model->rowCount(); ++row)
        uuids << model->index(row, FlightDescriptorItemModel::ColumnUuid).data().toString();
    return uuids;
}

/// The changes of a model's rows on which list views drop their delegates,
/// named in the order they came while `during` ran.
inline QStringList rowChangesDuring(QAbstractItemModel* model, const std::function<void()>& during)
{
    QStringList changes;
    QObject watch;
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &watch, [&] { changes << "layoutChanged"; });
    QObject::connect(model, &QAbstractItemModel::modelReset, &watch, [&] { changes << "modelReset"; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watch, [&] { changes << "rowsRemoved"; });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &watch, [&] { changes << "rowsMoved"; });
    during();
    return changes;
}

} // namespace korv::testing
