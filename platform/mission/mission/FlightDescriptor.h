#pragma once

#include <mission/mission_export.h>

#include <robot/FlightDescriptorData.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace korv {

/// One flight as the application lists it: its data and what is going on
/// with it (importing, mapping).
///
/// `editFlight` gives the data for writing; whoever changes `hasMap`,
/// `hasThermal` or `hasRadiation` through it calls `notifyDataChanged`, which
/// emits the has-changed signal of each flag that changed since the last
/// call (or since construction).
class MISSION_EXPORT FlightDescriptor : public QObject
{
    Q_OBJECT

public:
    enum ImportState {
        NotImported = 1,
        Importing = 2,
        Imported = 3,
    };
    Q_ENUM(ImportState)

    explicit FlightDescriptor(const FlightDescriptorData& data, QObject* parent = nullptr);
    ~FlightDescriptor() override;

    const FlightDescriptorData& flight() const { return m_data; }
    FlightDescriptorData& editFlight() { return m_data; }

    ImportState importState() const { return m_importState; }
    /// Emits `importStateChanged` when the state changes.
    void setImportState(ImportState state);
    bool isMappingInProgress() const { return m_mappingInProgress; }
    /// Emits `mappingInProgressChanged` when the flag changes.
    void setMappingInProgress(bool inProgress);
    /// Emits the has-changed signals of the flags that changed (see above).
    void notifyDataChanged();

signals:
    void importStateChanged();
    void mappingInProgressChanged();
    void hasThermalChanged();
    void hasRadiationChanged();
    void hasMapChanged();

private:
    FlightDescriptorData m_data;
    ImportState m_importState = NotImported;
    bool m_mappingInProgress = false;
    bool m_hadThermal;
    bool m_hadRadiation;
    bool m_hadMap;
};

/// The flights the application knows, by uuid, in uuid order. The list
/// takes the descriptors it holds as children.
class MISSION_EXPORT FlightDescriptorList : public QObject
{
    Q_OBJECT

public:
    explicit FlightDescriptorList(QObject* parent = nullptr);
    ~FlightDescriptorList() override;

    /// uuid to descriptor, in uuid order.
    const QMap<QString, FlightDescriptor*>& flights() const { return m_flights; }
    /// The descriptor of this uuid, or null.
    FlightDescriptor* flight(const QString& uuid) const;
    bool contains(const QString& uuid) const;
    /// Adds the descriptors and emits `flightsAdded` once with their uuids,
    /// in the order given. Null descriptors, an empty uuid and a uuid already
    /// held (or given twice) are skipped with a warning; false when any was
    /// skipped (the others are added).
    bool add(const QList<FlightDescriptor*>& descriptors);
    /// Removes the descriptor of this uuid, emits `flightRemoved` and deletes
    /// it later; false when none is held.
    bool remove(const QString& uuid);

signals:
    void flightsAdded(const QStringList& uuids);
    void flightRemoved(const QString& uuid);

private:
    QMap<QString, FlightDescriptor*> m_flights;
};

} // namespace korv
