#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <dronespec/DroneSpecType.h>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace korv {

class FlightDescriptor;

/// The QML view of one flight of a flight list (`FlightDescriptor`): its
/// identity, mission fields, contents and files, whether the user ticked it,
/// and its per-flight actions as signals carrying the flight's uuid.
///
/// The descriptor is not owned; a model made by QML has none, and then every
/// property reads its empty value and the actions and setters do nothing.
/// The descriptor's has-changed, import-state and mapping signals are relayed;
/// `hasLidarChanged` and `isMappingChanged` have no source and are never
/// emitted. Setters emit only when the value changes.
class LUMERISMODEL_EXPORT FlightDescriptorModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime date READ date NOTIFY modified)
    Q_PROPERTY(QString robot READ robot NOTIFY modified)
    Q_PROPERTY(QString robotType READ robotType NOTIFY modified)
    Q_PROPERTY(QString inspectionName READ inspectionName WRITE setInspectionName NOTIFY modified)
    Q_PROPERTY(QString flightName READ flightName WRITE setFlightName NOTIFY modified)
    Q_PROPERTY(QString flightDisplay READ flightDisplay NOTIFY modified)
    Q_PROPERTY(int flightNumber READ flightNumber WRITE setFlightNumber NOTIFY modified)
    Q_PROPERTY(int flightCount READ flightCount WRITE setFlightCount NOTIFY modified)
    Q_PROPERTY(double duration READ duration NOTIFY modified)
    Q_PROPERTY(QString log READ log NOTIFY modified)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(bool importing READ importing NOTIFY importStateChanged)
    Q_PROPERTY(bool imported READ imported NOTIFY importStateChanged)
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY modified)
    Q_PROPERTY(QString rootPath READ rootPath NOTIFY modified)
    Q_PROPERTY(QString filesSize READ filesSize NOTIFY modified)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY modified)
    Q_PROPERTY(bool hasMap READ hasMap NOTIFY hasMapChanged)
    Q_PROPERTY(bool hasRadiation READ hasRadiation NOTIFY hasRadiationChanged)
    Q_PROPERTY(bool hasLidar READ hasLidar NOTIFY hasLidarChanged)
    Q_PROPERTY(bool hasThermal READ hasThermal NOTIFY hasThermalChanged)
    Q_PROPERTY(bool isMapping READ isMapping NOTIFY isMappingChanged)
    Q_PROPERTY(bool mappingInProgress READ mappingInProgress NOTIFY mappingInProgressChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY modified)
    Q_PROPERTY(bool debugFileMissing READ debugFileMissing NOTIFY modified)
    Q_PROPERTY(bool canUseCartiva READ canUseCartiva NOTIFY modified)
    Q_PROPERTY(QString removalText READ removalText NOTIFY modified)

public:
    enum Phase {
        Unknown = 0,
        Idle = 1,
        Flight = 2,
        HandHeld = 3,
    };
    Q_ENUM(Phase)

    explicit FlightDescriptorModel(QObject* parent = nullptr);
    FlightDescriptorModel(FlightDescriptor* descriptor, QObject* parent);
    ~FlightDescriptorModel() override;

    FlightDescriptor* descriptor() const { return m_descriptor; }
    /// The drone model of the flight (`Unknown` without a descriptor).
    DroneSpecType::Type droneType() const;

    QDateTime date() const;
    QString robot() const;
    QString robotType() const;
    QString inspectionName() const;
    QString flightName() const;
    QString flightDisplay() const;
    int flightNumber() const;
    int flightCount() const;
    double duration() const;
    QString log() const;
    bool selected() const { return m_selected; }
    QString uuid() const;
    bool importing() const;
    bool imported() const;
    /// The largest thumbnail shown.
    static constexpr qint64 MaxThumbnailSize = qint64(16) << 20;
    /// The thumbnail's path while it is a regular file of at most
    /// `MaxThumbnailSize` bytes (the picture view opens it itself, and a pipe
    /// or a device would hold it); empty otherwise.
    QString thumbnail() const;
    QString rootPath() const;
    QString filesSize() const;
    bool hasVideo() const;
    bool hasMap() const;
    bool hasRadiation() const;
    bool hasLidar() const;
    bool hasThermal() const;
    bool isMapping() const;
    bool mappingInProgress() const;
    Phase phase() const;
    bool debugFileMissing() const;
    /// Whether the mapping feature can be used on the flight: its drone's
    /// firmware version has the newer scheme ("yyyy.mm...") or is above
    /// "22-19" as plain text (so "3" is above it too).
    bool canUseCartiva() const;
    /// The plain-text rule of `canUseCartiva` for one firmware version.
    static bool firmwareAllowsCartiva(const QString& firmwareVersion);
    /// What deleting the flight from the library does, for the user to
    /// confirm: it leaves the library, and what it names in its folder is
    /// deleted (its flight file, its recorded files, its snapshot pictures
    /// and map files); other files there, and what another flight file names,
    /// are kept. Empty without descriptor.
    QString removalText() const;

    void setSelected(bool selected);
    void setInspectionName(const QString& inspectionName);
    void setFlightName(const QString& flightName);
    void setFlightNumber(unsigned flightNumber);
    void setFlightCount(unsigned flightCount);

    Q_INVOKABLE void import();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void open();
    Q_INVOKABLE void map();
    Q_INVOKABLE void clicked();

Q_SIGNALS:
    void modified();
    void hasMapChanged();
    void hasRadiationChanged();
    void hasLidarChanged();
    void hasThermalChanged();
    void isMappingChanged();
    void mappingInProgressChanged();
    void selectedChanged();
    void importFlight(QString uid);
    void removeFlight(QString uid);
    void importStateChanged();
    void openFlight(QString uid);
    void clickedFlight(korv::FlightDescriptorModel* model);
    void mapFlight(QString uid);

private:
    /// Sets the four mission fields with one of them replaced; emits
    /// `modified` when any changed.
    void setMission(const QString& inspectionName, const QString& flightName, int flightNumber);

    FlightDescriptor* m_descriptor = nullptr;
    bool m_selected = false;
};

} // namespace korv
