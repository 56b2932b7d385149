#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QJSEngine;
class QQmlEngine;

namespace korv {

class FlightModel;
class IVeldra;

/// Makes the flight model of an opened flight for a flight view. One
/// process-wide instance (`get`), made again when the previous one was
/// deleted; the QML singleton registration uses `provider`.
class LUMERISMODEL_EXPORT FlightModelFactory : public QObject
{
    Q_OBJECT

public:
    static FlightModelFactory* get();
    static QObject* provider(QQmlEngine* engine, QJSEngine* scriptEngine);

    /// The central object whose flight manager `create` asks (not owned).
    void setVeldra(IVeldra* veldra);

    /// A new flight model (owned by `parent`) of the opened flight `uuid`,
    /// with a new map view data (also owned by `parent`); its `askClose`
    /// closes the flight. Null when the flight is not open, the uuid is
    /// empty or no central object is set.
    Q_INVOKABLE korv::FlightModel* create(const QString& uuid, QObject* parent);
    Q_INVOKABLE korv::FlightModel* create(const QString& uuid);

private:
    FlightModelFactory() = default;

    static QPointer<FlightModelFactory> s_instance;
    QPointer<IVeldra> m_veldra;
};

} // namespace korv
