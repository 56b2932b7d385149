#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace korv {

class Flight;

/// The flights open at the moment, one row each, in the order they were
/// added (a flat list).
///
/// Columns: 0 the roles 257 "inspectionName", 258 "uuid" and 259
/// "flightDisplay" of the flight's descriptor data; 1 the flight date (a
/// `QDateTime`, any role); 2 false (any role); 3 the uuid (any role); 4
/// nothing. A row whose flight has lost its descriptor gives nothing.
///
/// The flights are not owned: the flight manager closes a flight, and the
/// owner removes it here, before it is deleted. A flight already listed (by
/// uuid) is not added again; removing one not listed changes nothing.
class LUMERISMODEL_EXPORT FlightItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        InspectionNameRole = Qt::UserRole + 1,
        UuidRole,
        FlightDisplayRole,
    };

    FlightItemModel();
    explicit FlightItemModel(QObject* parent);
    ~FlightItemModel() override;

    /// The number of flights (none under a valid parent).
    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Always 5.
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& child) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void addFlight(Flight* flight);
    void removeFlight(const Flight* flight);
    void clear();
    QList<Flight*> flights() const;

Q_SIGNALS:
    void importFlights(const QStringList& uid);
    void openFlight(const QString& uid);
    void selectionChanged();
    void clickedFlight(korv::Flight* model);

protected Q_SLOTS:
    void onFlightToImport(const QString& uid);

private:
    /// Removes the row and its uuid entry.
    void takeRow(int row);

    QList<Flight*> m_flights;
    QHash<QString, Flight*> m_byUuid;
};

} // namespace korv
