#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class Flight;
class MapViewData;

/// The QML face of one opened flight, the object a flight screen binds to.
///
/// It holds the flight through a guarded pointer: once the flight object is
/// gone, `flight` answers null and `dir` an empty text. The map view data
/// is not owned (nothing reads it yet).
///
/// So far it carries what the frame exporter needs: the flight and the
/// folder of its flight file.
class LUMERISMODEL_EXPORT FlightModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString dir READ dir CONSTANT)

public:
    FlightModel(Flight* flight, MapViewData* mapView, QObject* parent = nullptr);
    ~FlightModel() override;

    /// The opened flight, null once it is gone.
    Flight* flight() const;
    /// The absolute path of the folder holding the flight file; empty when
    /// the flight or its descriptor is gone, or the flight has no file.
    QString dir() const;

private:
    QPointer<Flight> m_flight;
};

} // namespace korv
