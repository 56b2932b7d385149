#pragma once

#include <lumerismodel/lumerismodel_export.h>

// Complete, so that the signals carrying a row model have its meta-type.
#include <lumerismodel/FlightDescriptorModel.h>

#include <QAbstractItemModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace korv {

class FlightDescriptor;
class FlightDescriptorProxyItemModel;

/// The rows of a flight list: one `FlightDescriptorModel` per flight, in the
/// order added, each a child of the item model and deleted with its row.
///
/// A flat table of ten columns (see `Column`). Column 0 answers the roles
/// `modelData` (257, the row's model) and `inspectionName` (258) only; the
/// other columns answer every role with their value. The row models' actions
/// come out as the signals below, carrying uuids; a row's selected flag
/// changing is announced as `dataChanged` over the whole table, then
/// `selectionChanged` (once for a whole `selectAll`).
class LUMERISMODEL_EXPORT FlightDescriptorItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        ColumnModel = 0,
        ColumnDate = 1,
        ColumnSelected = 2,
        ColumnUuid = 3,
        ColumnLastOpenedDate = 4,
        ColumnFlightDisplay = 5,
        ColumnInspectionName = 6,
        ColumnHasVideo = 7,
        ColumnRobotType = 8,
        /// The flight's own name, which "Flight Name" orders by.
        ColumnFlightName = 9,
        ColumnCount = 10,
    };
    Q_ENUM(Column)

    enum Role {
        ModelDataRole = Qt::UserRole + 1,
        InspectionNameRole,
    };

    explicit FlightDescriptorItemModel(QObject* parent = nullptr);
    ~FlightDescriptorItemModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& child) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// Role name to value of column 0 for that row; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;

    /// Ignored for a uuid already listed or a null descriptor (warned).
    void addFlight(const QString& uid, FlightDescriptor* descriptor);
    /// The new uuids in one insertion, in the order given.
    void addFlights(const QList<std::pair<QString, FlightDescriptor*>>& flights);
    /// Emits `selectionChanged` whether or not the uuid was listed.
    void removeFlight(const QString& uid);
    void clear();
    /// The rows the list shows (its no-video and drone-type filters): the
    /// selection acts on those rows only. By default every row is shown.
    void filterShown(bool noVideo, DroneSpecType::Type robotType);
    /// Ticks or unticks every shown row, skipping flights of unknown drone
    /// type and, when ticking, flights already imported.
    void selectAll(bool select);
    /// The uuids of the ticked flights that are shown, newest flight date
    /// first.
    QStringList selectedFlights() const;
    /// `selectedFlights` without the flights being imported or imported.
    QStringList selectedFlightsToImport() const;
    /// The number of ticked flights that are shown.
    int selectedCount() const;
    const QList<FlightDescriptorModel*>& flights() const { return m_rows; }
    bool hasTarvo2Flights() const { return m_tarvo2Count > 0; }
    bool hasTarvo3Flights() const { return m_tarvo3Count > 0; }

Q_SIGNALS:
    void copyFlights(QStringList uid);
    void moveFlights(QStringList uid);
    void removeFlights(QStringList uid);
    void openFlight(QString uid);
    void mapFlight(QString uid);
    void selectionChanged();
    void clickedFlight(korv::FlightDescriptorModel* model);

protected Q_SLOTS:
    void onFlightToCopy(QString uid);
    void onFlightToMove(QString uid);
    void onFlightToRemove(QString uid);
    void onSelectionChanged();

private:
    FlightDescriptorModel* makeRow(FlightDescriptor* descriptor);
    void count(const FlightDescriptorModel* row, int step);

    QList<FlightDescriptorModel*> m_rows;
    QMap<QString, FlightDescriptorModel*> m_index;
    FlightDescriptorProxyItemModel* m_selection;
    int m_tarvo2Count = 0;
    int m_tarvo3Count = 0;
    bool m_selectingAll = false;
    bool m_selectionChangedDuringSelectAll = false;
};

} // namespace korv
