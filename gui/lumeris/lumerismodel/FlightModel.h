#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <mission/Flight.h>
#include <units/Time.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace korv {

class AssociatedDataModel;
class FlightDescriptor;
class FlightDescriptorModel;
class FlightVideoModel;
class IPointOfInterest;
class MapModel;
class MapViewData;
class Objects3dTreeListModel;
class PointOfInterestListModel;
class PointOfInterestModel;
class RobotModel;
class SelectionDataModel;
class SnapshotGlobalListModel;
class SnapshotListModel;
class Viewer3dModel;

/// The QML face of one opened flight, the object a flight screen binds to:
/// the robot values at the current video time, the colour and thermal
/// videos, the points of interest and their snapshots, the maps, the 3D view
/// and its object tree, the trajectory colouring, and the flight-level
/// commands. The commands do no long work: they raise the flight's request
/// signals, which the central object turns into tasks.
///
/// The flight is held through a guarded pointer: once it is gone every
/// operation does nothing and reads give empty values. The model watches the
/// flight's `destroyed` and then detaches the robot model, the 3D view and
/// the video from everything of the flight, so no child reads freed objects
/// afterwards. The map view data is not owned.
///
/// The point filter of `exportFilteredPointCloud` copies the 3D view's
/// cut-offs and the drone's video offset when it is made: the export worker
/// never reads the 3D view, which may change or be destroyed meanwhile.
///
/// A 3D context picture is deleted by `removeScreenshot3d` only when it lies
/// inside the flight's folder and is named "*-context3d-*.png"; the
/// snapshots' references to it are dropped in every case.
class LUMERISMODEL_EXPORT FlightModel : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("lumerismodel/AssociatedDataModel.h")
    Q_MOC_INCLUDE("lumerismodel/FlightDescriptorModel.h")
    Q_MOC_INCLUDE("lumerismodel/MapModel.h")
    Q_MOC_INCLUDE("lumerismodel/Objects3dTreeListModel.h")
    Q_MOC_INCLUDE("lumerismodel/RobotModel.h")
    Q_MOC_INCLUDE("poiviewmodel/PointOfInterestListModel.h")
    Q_MOC_INCLUDE("poiviewmodel/PointOfInterestModel.h")
    Q_MOC_INCLUDE("poiviewmodel/SnapshotListModel.h")
    Q_MOC_INCLUDE("videodeckmodel/FlightVideoModel.h")
    Q_MOC_INCLUDE("viewer/SelectionDataModel.h")
    Q_MOC_INCLUDE("viewer/Viewer3dModel.h")
    Q_MOC_INCLUDE("mission/FlightDescriptor.h")
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QStringList videoFiles READ videoFiles NOTIFY videoFilesChanged)
    Q_PROPERTY(QStringList missingFiles READ missingFiles NOTIFY loadedChanged)
    Q_PROPERTY(QString thermalVideoFile READ thermalVideoFile NOTIFY thermalVideoFileChanged)
    Q_PROPERTY(bool hasThermalVideo READ hasThermalVideo NOTIFY thermalVideoFileChanged)
    Q_PROPERTY(korv::RobotModel* robot READ robot CONSTANT)
    Q_PROPERTY(korv::FlightVideoModel* video READ video CONSTANT)
    Q_PROPERTY(korv::SnapshotListModel* snapshots READ snapshots CONSTANT)
    Q_PROPERTY(korv::PointOfInterestListModel* pois READ pois CONSTANT)
    Q_PROPERTY(korv::FlightDescriptorModel* descriptor READ descriptor CONSTANT)
    Q_PROPERTY(korv::MapModel* map READ map CONSTANT)
    Q_PROPERTY(korv::Viewer3dModel* viewer3d READ viewer3d CONSTANT)
    Q_PROPERTY(korv::SelectionDataModel* selectionModel READ selectionModel CONSTANT)
    Q_PROPERTY(korv::Objects3dTreeListModel* tree READ tree CONSTANT)
    Q_PROPERTY(QString currentVideoTime READ currentVideoTime NOTIFY currentTimeChanged)
    Q_PROPERTY(QString dir READ dir CONSTANT)
    Q_PROPERTY(double currentVideoTimeDouble READ currentVideoTimeDouble NOTIFY currentTimeChanged)
    Q_PROPERTY(korv::AssociatedDataModel* associatedData READ associatedData CONSTANT)

public:
    /// A flight model over the opened flight (not null).
    FlightModel(Flight* flight, MapViewData* mapView, QObject* parent = nullptr);
    ~FlightModel() override;

    /// The opened flight, null once it is gone.
    Flight* flight() const { return m_flight; }
    /// The current log time (0 s at first).
    const Time& currentTime() const { return m_currentTime; }

    bool loaded() const;
    QStringList videoFiles() const;
    /// The names of the flight's log and colour videos that the flight names
    /// and that are not there (no regular file at their path), log first;
    /// read again whenever the flight's loaded state changes.
    QStringList missingFiles() const;
    QString thermalVideoFile() const;
    bool hasThermalVideo() const;
    RobotModel* robot() const { return m_robot; }
    FlightVideoModel* video() const { return m_video; }
    SnapshotListModel* snapshots() const;
    PointOfInterestListModel* pois() const { return m_pois; }
    FlightDescriptorModel* descriptor() const { return m_descriptor; }
    MapModel* map() const { return m_map; }
    Viewer3dModel* viewer3d() const { return m_viewer3d; }
    SelectionDataModel* selectionModel() const { return m_selectionModel; }
    Objects3dTreeListModel* tree() const { return m_tree; }
    QString currentVideoTime() const;
    /// The absolute path of the folder holding the flight file; empty when
    /// the flight or its descriptor is gone, or the flight has no file.
    QString dir() const;
    double currentVideoTimeDouble() const;
    AssociatedDataModel* associatedData() const { return m_associatedData; }

    /// A new point model (owned by `parent`) of the flight's point `uid`;
    /// null when the flight holds no such point.
    Q_INVOKABLE korv::PointOfInterestModel* createPointOfInterest(const QString& uid, QObject* parent);
    /// A new point of interest with one snapshot at the current log time.
    Q_INVOKABLE void addNewPointOfInterest();
    /// Raises the flight's export request with the percent-decoded folder.
    Q_INVOKABLE void exportPointsOfInterest(const QString& path);
    /// Makes the points the drone recorded again (needs the drone's data).
    Q_INVOKABLE void restorePointOfInterestsFromRobot();
    Q_INVOKABLE void createDocxReport(const QString& reportPath);
    /// Raises the flight's export request with the point filter of the 3D
    /// view's current cut-offs (`pointFilter`).
    Q_INVOKABLE void exportFilteredPointCloud(const QString& lasFilePath);
    Q_INVOKABLE void exportRadValues(const QString& radFilePath);
    /// Asks for a mapping of the whole flight.
    Q_INVOKABLE void createMap();
    /// The video time, in seconds, of a log time in seconds.
    Q_INVOKABLE double logToVideoTime(double time) const;
    Q_INVOKABLE void selectSnapshot(const QString& poiId, const QString& snapshotId);
    /// Asks for the flight to be closed (`askClose`).
    Q_INVOKABLE void close();
    /// Writes a picture of the 3D view beside the flight file and adds it to
    /// the point's first snapshot once written.
    Q_INVOKABLE void screenshot3d(korv::PointOfInterestModel* poi);
    /// Drops every snapshot's reference to the picture and deletes the file
    /// when it is a context picture inside the flight's folder.
    Q_INVOKABLE void removeScreenshot3d(const QString& fileName);
    Q_INVOKABLE bool generateThumbnail(const QString& fileName, int width, int height);

    /// The absolute path of a new context picture for the point; empty when
    /// the flight is gone or the point has no snapshot.
    QString screenshot3dName(PointOfInterestModel* poi) const;

    /// The filter of points for an export with the 3D view's cut-offs and
    /// the drone's video offset as they are now (copied).
    Flight::PointFilter pointFilter() const;

public slots:
    /// Moves the video to the video time of the log time `valueSec`.
    void setCurrentTime(double valueSec);

signals:
    void loadedChanged();
    void videoFilesChanged();
    void thermalVideoFileChanged();
    void closed(korv::FlightDescriptor* descriptor);
    void currentTimeChanged();
    void snapshotSelected(QString poiId, QString snapshotId);
    void askClose(korv::FlightDescriptor* descriptor);
    void loadingChanged(qulonglong current, qulonglong total);

protected slots:
    void onRobotChanged();
    void onTimeChanged();
    void onScreenshotFinished(const QString& filePath);

protected:
    QMap<QString, QPointer<IPointOfInterest>> contextQueue() const { return m_contextQueue; }

private:
    /// Detaches the children from the flight's objects (the flight is going).
    void onFlightDestroyed();

    QPointer<Flight> m_flight;
    Flight* m_rawFlight;
    QMap<QString, QPointer<IPointOfInterest>> m_contextQueue;
    Time m_currentTime;
    RobotModel* m_robot;
    FlightVideoModel* m_video;
    Viewer3dModel* m_viewer3d;
    SelectionDataModel* m_selectionModel;
    FlightDescriptorModel* m_descriptor;
    SnapshotGlobalListModel* m_snapshots;
    PointOfInterestListModel* m_pois;
    MapModel* m_map;
    Objects3dTreeListModel* m_tree;
    AssociatedDataModel* m_associatedData;
};

} // namespace korv
