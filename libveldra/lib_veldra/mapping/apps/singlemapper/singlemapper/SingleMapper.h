#pragma once

#include <QDir>
#include <QObject>

class QNetworkAccessManager;

namespace korv {

class IFlightMapper;

/// One flight to map from the command line: finds the flight's videos and
/// log in the input folder and creates the flight mapper that writes into
/// the output folder.
class SingleMapper : public QObject
{
    Q_OBJECT
public:
    /// Throws QException (without a message: the reason is in the debug log)
    /// when the input folder does not hold one or two videos and exactly one
    /// log; the flight mapper's `Wsl2Exception` (WSL 2 not available) leaves
    /// it as well.
    SingleMapper(QNetworkAccessManager* network, const QDir& input, const QDir& output, QObject* parent);

    /// The flight mapper, a child of this object.
    IFlightMapper* flightMapper() const { return m_flightMapper; }

private:
    IFlightMapper* m_flightMapper = nullptr;
};

} // namespace korv
