#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractItemModel>
#include <QObject>

namespace korv {

class Flight;
class FlightItemModel;
class FlightProxyItemModel;

/// The flights open at the moment, for the tabs of the application view:
/// `model` in the order they were opened, `proxy` newest flight date first.
/// The owner adds a flight when the flight manager opens it and removes it
/// when the manager closes it.
class LUMERISMODEL_EXPORT FlightListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxy READ proxy CONSTANT)

public:
    explicit FlightListModel(QObject* parent = nullptr);
    ~FlightListModel() override;

    QAbstractItemModel* model() const;
    QAbstractItemModel* proxy() const;
    FlightItemModel* flightModel() const;

    void addFlight(Flight* flight);
    void removeFlight(const Flight* flight);

private:
    FlightItemModel* m_model;
    FlightProxyItemModel* m_proxy;
};

} // namespace korv
