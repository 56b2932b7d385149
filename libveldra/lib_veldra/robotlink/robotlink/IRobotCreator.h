#pragma once

#include <robotlink/robotlink_export.h>

#include <connection/IHandshaker.h>

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>

namespace korv {

class ConnectedRobot;

/// Builds the connection of a detected drone and reports how it went: a
/// drone whose handshake succeeded by `robotConnected`, one that failed or
/// went away first by `robotConnectionFailed`.
class ROBOTLINK_EXPORT IRobotCreator : public QObject
{
    Q_OBJECT
public:
    IRobotCreator();
    explicit IRobotCreator(QObject* parent);
    ~IRobotCreator() override;

    /// Drones whose handshake still runs, by robot id.
    virtual const QMap<int, ConnectedRobot*>& pendingConnections() const = 0;
    /// The connected robot of a drone, or null when it cannot be built.
    virtual ConnectedRobot* createRobot(int id, const QHostAddress& targetIp, ushort targetPort, uchar remoteEndpoint1,
                                        uchar remoteEndpoint2, const QHostAddress& localIp, ushort localPort,
                                        uchar localEndpoint) = 0;
    virtual void onRobotDetected(int id, const QHostAddress& targetIp, ushort targetPort, const QHostAddress& localIp,
                                 ushort localPort) = 0;
    virtual void onRobotUndetected(int id) = 0;

Q_SIGNALS:
    void robotConnectionFailed(QString message, korv::IHandshaker::Error errorCode, QString robotIp);
    void robotConnected(korv::ConnectedRobot* robot);

protected:
    IRobotCreator(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
