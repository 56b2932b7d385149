#pragma once

#include <connection/connection_export.h>

#include <QObject>
#include <QString>

namespace korv {

/// The handshake of a drone connection: after `start`, exactly one of
/// `handshakeSuccess` and `handshakeFailed` in the normal case, and
/// `isSuccessful` true after a success.
class CONNECTION_EXPORT IHandshaker : public QObject
{
    Q_OBJECT
public:
    /// Why a handshake or a connection failed.
    enum Error : int {
        DroneLost = -1,          ///< the drone went away while connecting
        NoError = 0,
        IncompatibleDrone = 1,   ///< the drone's families do not match ours
        Timeout = 2,             ///< the drone did not answer in time
    };
    Q_ENUM(Error)

    explicit IHandshaker(QObject* parent = nullptr) : QObject(parent) {}

    virtual void start() = 0;
    virtual bool isFinished() const = 0;
    virtual bool isSuccessful() const = 0;

Q_SIGNALS:
    void handshakeSuccess();
    void handshakeFailed(const QString& message, korv::IHandshaker::Error error);
};

} // namespace korv
