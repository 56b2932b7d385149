#pragma once

#include <lumerismodel/FirmwareUpdaterModel.h>
#include <lumerismodel/RobotModel.h>
#include <lumerismodel/lumerismodel_export.h>

namespace korv {

class ConnectedRobot;

/// The robot model of a connected drone (its identity, versions, storages
/// and statistics), which also makes the drone's firmware update model. The
/// connected robot is not owned and must outlive the model's use of it.
class LUMERISMODEL_EXPORT ConnectedRobotModel : public RobotModel
{
    Q_OBJECT

public:
    explicit ConnectedRobotModel(ConnectedRobot* robot, QObject* parent = nullptr);
    ~ConnectedRobotModel() override;

    ConnectedRobot* connectedRobot() const;

    /// A firmware update model over the drone's robot and updater, owned by
    /// `item`; null without connected robot.
    Q_INVOKABLE korv::FirmwareUpdaterModel* createUpdater(QObject* item);

private:
    ConnectedRobot* m_connectedRobot;
};

} // namespace korv
