#pragma once

#include <connection/IHandshaker.h>
#include <connection/connection_export.h>

#include <QObject>
#include <QString>

namespace korv {

/// A connection to one drone, with the handshaker that qualifies it.
class CONNECTION_EXPORT IConnection : public QObject
{
    Q_OBJECT
public:
    explicit IConnection(QObject* parent = nullptr) : QObject(parent) {}

    /// The handshaker set for this connection, or null.
    virtual IHandshaker* handshaker() const = 0;

Q_SIGNALS:
    void connectionSuccess();
    void connectionFailed(const QString& message, korv::IHandshaker::Error error);
};

} // namespace korv
