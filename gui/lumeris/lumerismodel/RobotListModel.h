#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractItemModel>
#include <QList>
#include <QVariantMap>

namespace korv {

class ConnectedRobot;
class ConnectedRobotModel;
class RobotList;
class RobotModel;

/// The connected drones, one row each in the order they were added (those
/// already listed at construction in id order), following the robot list.
///
/// - Column 0: role 257 "uid" the drone's id, role 258 "serial" the serial
///   number of its main component; column 1: the id for any role.
/// - `createRobot` and `createConnectedRobot` make models of a listed drone,
///   owned by the parent given; null for an id not connected or without list.
/// - Neither the list nor the connected robots are owned; a robot's row goes
///   when the list reports its removal.
///
/// GUI thread only.
class LUMERISMODEL_EXPORT RobotListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        SerialRole,
    };

    explicit RobotListModel(RobotList* robots, QObject* parent = nullptr);
    ~RobotListModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& index) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Row `row` of column 0 as a map of role name to value; empty out of range.
    Q_INVOKABLE QVariantMap get(int row) const;

    /// A robot model of the connected drone `uid`, attached to its robot.
    Q_INVOKABLE korv::RobotModel* createRobot(int uid, QObject* parent);
    /// A connected-robot model of the drone `uid`.
    Q_INVOKABLE korv::ConnectedRobotModel* createConnectedRobot(int uid, QObject* parent);

    /// Appends a row; a null or already listed robot is ignored.
    void add(ConnectedRobot* robot);
    /// Removes a robot's row; a robot not listed is ignored.
    void remove(ConnectedRobot* robot);

private:
    ConnectedRobot* connected(int uid) const;

    RobotList* m_robots;
    QList<ConnectedRobot*> m_rows;
};

} // namespace korv
