#pragma once

#include <viewer/viewer_export.h>

#include <units/Time.h>

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QMatrix4x4>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVector3D>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

namespace korv {

class IRobot;
class MapData;
class MapElementData;
class MapManager;
class MapViewData;
class PointCloudData;
class PointOfInterestManager;
class SelectionDataModel;
class VisualParameters;
struct CloudPoint;
struct SceneFrame;
struct SceneGeometry;
class SceneRenderer;

/// The 3D scene of one flight and how it is shown: the maps' point clouds
/// ("*.pcd" as `PcdLoader` reads them, "*.las" as `LasLoader` reads them,
/// read once when a cloud joins the scene, on a worker thread: the scene
/// takes each cloud through the event loop when it has been read, `loading`
/// holding meanwhile) and trajectories, the grid of the
/// map view settings, the drone at the robot's log time, the measurements, the
/// camera and the display settings. `FramebufferObjectItem` draws it; the
/// model draws it itself for screenshots and thumbnails.
///
/// Cut-offs: a cloud point or trajectory sample is shown when its recording
/// time t (seconds) satisfies `cutoffTimeMinSec` <= t <= `cutoffTimeMaxSec`
/// and its height z (third coordinate, metres) satisfies `cutoffHeightMin`
/// <= z <= `cutoffHeightMax`; points exactly on a bound are shown. The height
/// cut-offs are kept as percentages of the scene's height span (0 the lowest
/// point, 100 the highest, exact at both ends); the metre forms read and
/// write the same values. The time cut-offs default to 0 and the largest
/// double.
///
/// Camera: `setCameraTop` looks down the z axis (x to the right, y up),
/// `setCameraFront` along -x (y to the right, z up), `setCameraSide` along +y
/// (x to the right, z up), each framing the whole scene. `cameraMode` 1 keeps
/// the focal point on the drone, 2 looks from the drone along its heading (the
/// first trajectory's pose at the robot's log time), 0 neither. The camera
/// frames the scene from the top once, when the scene first has bounds and
/// no cloud is being read.
///
/// Points: `shadingType` is a `PointShading` (0 squares of a fixed size in
/// pixels, 1 discs, 2 discs with a contour, 3 transparent discs, 4 those with
/// the points the drone detects at its log time highlighted) and `colorType`
/// a `PointColoring` (0 the points' own colours, 1 their distance from the
/// camera, 2 their elevation, 3 their intensity, 4 the time at which they
/// were recorded); other values draw as 0. The ramps span, from blue to red:
/// for the distance, the nearest to the farthest reach of the scene's bounds
/// from the camera; for the elevation, the scene's heights (those of the
/// slice's percentages); for intensities and times, those of the shown
/// clouds' points, whatever the cut-offs. A cloud whose points all share an
/// intensity or a time (a PCD holds neither: 0 each) keeps none for each
/// point, and its points share one colour. Downsampling
/// (`detailLevelsChecked`) keeps one point in round(100 /
/// `pointCloudQualityPercent`).
///
/// Measurements: in distance or area mode (one at a time) `selectPoint` adds
/// the picked point to the current measurement, which the selection model
/// measures; `saveMeasure` keeps it drawn and starts a new one,
/// `resetMeasures` removes them all.
class VIEWER_EXPORT Viewer3dModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sceneId READ sceneId NOTIFY sceneIdChanged)
    Q_PROPERTY(int cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(bool orthographic READ isOrthographic NOTIFY cameraChanged)
    Q_PROPERTY(bool manualFlightAlign READ manualFlightAlign WRITE setManualFlightAlign NOTIFY manualFlightAlignChanged)
    Q_PROPERTY(int shadingType READ shadingType WRITE setShadingType NOTIFY shadingTypeChanged)
    Q_PROPERTY(int colorType READ colorType WRITE setColorType NOTIFY colorTypeChanged)
    Q_PROPERTY(double cutoffTimeMinSec READ cutoffTimeMinSec WRITE setCutoffTimeMinSec NOTIFY cutoffTimeChanged)
    Q_PROPERTY(double cutoffTimeMaxSec READ cutoffTimeMaxSec WRITE setCutoffTimeMaxSec NOTIFY cutoffTimeChanged)
    Q_PROPERTY(double cutoffHeightMin READ cutoffHeightMin WRITE setCutoffHeightMin NOTIFY cutoffHeightChanged)
    Q_PROPERTY(double cutoffHeightMax READ cutoffHeightMax WRITE setCutoffHeightMax NOTIFY cutoffHeightChanged)
    Q_PROPERTY(double cutoffHeightPercentMin READ cutoffHeightPercentMin WRITE setCutoffHeightPercentMin
                   NOTIFY cutoffHeightChanged)
    Q_PROPERTY(double cutoffHeightPercentMax READ cutoffHeightPercentMax WRITE setCutoffHeightPercentMax
                   NOTIFY cutoffHeightChanged)
    Q_PROPERTY(QString cutoffHeightMinText READ cutoffHeightMinText NOTIFY cutoffHeightChanged)
    Q_PROPERTY(QString cutoffHeightMaxText READ cutoffHeightMaxText NOTIFY cutoffHeightChanged)
    Q_PROPERTY(int pointSizeScalePercent READ pointSizeScalePercent WRITE setPointSizeScalePercent
                   NOTIFY pointSizeScalePercentChanged)
    Q_PROPERTY(bool seeThroughPoints READ seeThroughPoints WRITE setSeeThroughPoints NOTIFY seeThroughPointsChanged)
    Q_PROPERTY(bool showPois READ showPois WRITE setShowPois NOTIFY showPoisChanged)
    Q_PROPERTY(bool showDrone READ showDrone WRITE setShowDrone NOTIFY showDroneChanged)
    Q_PROPERTY(bool detailLevelsChecked READ detailLevelsChecked WRITE setDetailLevelsChecked
                   NOTIFY detailLevelsCheckedChanged)
    Q_PROPERTY(int pointCloudQualityPercent READ pointCloudQualityPercent WRITE setPointCloudQualityPercent
                   NOTIFY pointCloudQualityPercentChanged)
    Q_PROPERTY(int measurementMode READ measurementMode NOTIFY measurementModeChanged)
    Q_PROPERTY(int visiblePointCount READ visiblePointCount NOTIFY sceneChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    enum MeasurementMode { NoMeasurement = 0, DistanceMeasurement = 1, AreaMeasurement = 2 };
    Q_ENUM(MeasurementMode)

    explicit Viewer3dModel(QObject* parent = nullptr);
    ~Viewer3dModel() override;

    // The scene. Every pointer is watched: an object that dies leaves the scene.
    void setMaps(MapManager* maps);
    void setMapView(MapViewData* mapView);
    void setPois(PointOfInterestManager* pois);
    void setRobot(IRobot* robot);
    void setVisualParameters(VisualParameters* parameters);
    void setSceneId(const QString& id);
    void setRobotLogTime(const Time& time);
    /// The selection model the measurements are reported to (not owned).
    void setSelectionModel(SelectionDataModel* selection);

    /// Whether a cloud of the scene is still being read.
    bool isLoading() const { return !m_loading.isEmpty(); }
    /// Waits for the clouds being read and takes them into the scene.
    void finishLoading();

    const QString& sceneId() const { return m_sceneId; }
    const Time& robotLogTime() const { return m_robotLogTime; }

    int cameraMode() const { return m_cameraMode; }
    void setCameraMode(int mode);
    bool isOrthographic() const { return m_orthographic; }
    bool manualFlightAlign() const { return m_manualFlightAlign; }
    void setManualFlightAlign(bool align);
    int shadingType() const { return m_shadingType; }
    void setShadingType(int type);
    int colorType() const { return m_colorType; }
    void setColorType(int type);

    double cutoffTimeMinSec() const { return m_cutoffTimeMin; }
    void setCutoffTimeMinSec(double seconds);
    double cutoffTimeMaxSec() const { return m_cutoffTimeMax; }
    void setCutoffTimeMaxSec(double seconds);
    double cutoffHeightMin() const;
    void setCutoffHeightMin(double metres);
    double cutoffHeightMax() const;
    void setCutoffHeightMax(double metres);
    double cutoffHeightPercentMin() const { return m_heightPercentMin; }
    void setCutoffHeightPercentMin(double percent);
    double cutoffHeightPercentMax() const { return m_heightPercentMax; }
    void setCutoffHeightPercentMax(double percent);
    QString cutoffHeightMinText() const;
    QString cutoffHeightMaxText() const;

    int pointSizeScalePercent() const { return m_pointSizeScale; }
    void setPointSizeScalePercent(int percent);
    bool seeThroughPoints() const { return m_seeThrough; }
    void setSeeThroughPoints(bool seeThrough);
    bool showPois() const { return m_showPois; }
    void setShowPois(bool show);
    bool showDrone() const { return m_showDrone; }
    void setShowDrone(bool show);
    bool detailLevelsChecked() const { return m_detailLevels; }
    void setDetailLevelsChecked(bool checked);
    int pointCloudQualityPercent() const { return m_quality; }
    void setPointCloudQualityPercent(int percent);

    int measurementMode() const { return m_measurementMode; }
    /// Cloud points drawn after the cut-offs and downsampling.
    int visiblePointCount() const;

    /// The scene's bounds over every loaded point and sample (empty: both zero).
    QVector3D boundsMin() const { return m_boundsMin; }
    QVector3D boundsMax() const { return m_boundsMax; }

    /// Camera handling of the view (sizes in pixels).
    QMatrix4x4 viewMatrix() const;
    QMatrix4x4 projectionMatrix(const QSize& size) const;
    /// Where a world point lands in a viewport of this size (pixels from the
    /// top left); null when it lies behind the camera.
    Q_INVOKABLE QPointF projectToPixel(const QVector3D& world, const QSize& size) const;
    void panCamera(const QPointF& deltaPixels, const QSize& size);
    void orbitCamera(const QPointF& deltaPixels, bool aroundFocalPoint);
    void moveCamera(float forward, float right);
    void dolly(float steps);

    /// The frame the renderers draw now.
    SceneFrame frame() const;
    /// Draws the scene into an image of this size (null when OpenGL is not
    /// available), once every cloud is read; the screenshots' renderer.
    QImage renderImage(const QSize& size);
    /// The viewport size of the last drawn view (screenshots take it).
    void setViewportSize(const QSize& size);

    /// A click at a pixel: in a measurement mode, the nearest shown cloud
    /// point within 10 pixels joins the measurement; otherwise the nearest
    /// trajectory sample within 10 pixels asks for its time
    /// (`requestSetCurrentTime`). True when something was picked.
    bool selectPoint(const QPointF& pixel, const QSize& size);

public slots:
    void setCameraTop();
    void setCameraFront();
    void setCameraSide();
    void setCameraOrthographic(bool orthographic);
    void setDistanceMeasurementMode(bool on);
    void setAreaMeasurementMode(bool on);
    void saveMeasure();
    void resetMeasures();

    /// Writes the view as a PNG (whole or not at all) at the size of the last
    /// drawn view (1280 x 720 before any), then emits `screenshotFinished`;
    /// false, with a warning and no signal, when it cannot.
    bool screenshot(const QString& path);
    /// Writes the view as a PNG of exactly width x height pixels; false when
    /// the size is empty or the file cannot be written.
    bool screenshotThumbnail(const QString& fileName, int width, int height);

signals:
    void sceneIdChanged();
    void cameraModeChanged();
    void cameraChanged();
    void manualFlightAlignChanged();
    void shadingTypeChanged();
    void colorTypeChanged();
    void cutoffTimeChanged();
    void cutoffHeightChanged();
    void pointSizeScalePercentChanged();
    void seeThroughPointsChanged();
    void showPoisChanged();
    void showDroneChanged();
    void detailLevelsCheckedChanged();
    void pointCloudQualityPercentChanged();
    void measurementModeChanged();
    /// Anything drawn changed.
    void sceneChanged();
    void loadingChanged();
    void screenshotFinished(const QString& path);
    void requestSetCurrentTime(const korv::Time& time);
    /// A point cloud's file is a regular file that did not read (a line too
    /// long, fewer points than its header says...): its points are not
    /// shown; `reason` names the file and says why. (A file that is no
    /// regular file is refused as the flight is read, and told then.)
    void cloudNotRead(const QString& reason);

private:
    struct Cloud
    {
        std::shared_ptr<const std::vector<CloudPoint>> points;
        /// Seconds, one a point; null when every point was recorded at
        /// `timeLow` (a PCD's points all are).
        std::shared_ptr<const std::vector<float>> times;
        /// Intensities, one a point; null when every point holds
        /// `intensityLow` (a PCD's points hold 0).
        std::shared_ptr<const std::vector<float>> intensities;
        /// Bounds of the positions, then of the times and the intensities
        /// (low above high when empty).
        QVector3D low;
        QVector3D high;
        float timeLow = 0.0f;
        float timeHigh = 0.0f;
        float intensityLow = 0.0f;
        float intensityHigh = 0.0f;
        QString error; ///< why a regular file did not read, naming it

        size_t pointCount() const;
        /// The time at which point `point` was recorded.
        float timeOf(size_t point) const { return times ? (*times)[point] : timeLow; }
    };
    struct Camera
    {
        QVector3D eye{0.0f, 0.0f, 10.0f};
        QVector3D center;
        QVector3D up{0.0f, 1.0f, 0.0f};
    };
    struct OffscreenTarget;

    void watchMap(MapData* map);
    void unwatchMap(MapData* map);
    void loadCloud(PointCloudData* cloud);
    static Cloud readCloud(const QString& path);
    void takeCloud(const PointCloudData* cloud, QFutureWatcher<Cloud>* reader);
    void forgetCloud(const PointCloudData* cloud);
    void forgetClouds();
    void reportLoading();
    void rebuild();
    void updateMarkers();
    void scheduleRebuild();
    void updateBounds();
    void fitCamera(const QVector3D& direction, const QVector3D& up);
    void followDrone();
    bool dronePose(QVector3D& position, QQuaternion& orientation) const;
    void setMeasurementMode(int mode);
    void reportMeasure();
    bool writeImage(const QImage& image, const QString& path);
    double heightAt(double percent) const;
    double percentAt(double metres) const;
    template <typename T>
    void assign(T& member, const T& value, void (Viewer3dModel::*changed)(), bool redraw);

    QPointer<MapManager> m_maps;
    QPointer<MapViewData> m_mapView;
    QPointer<PointOfInterestManager> m_pois;
    QPointer<IRobot> m_robot;
    QPointer<VisualParameters> m_visualParameters;
    QPointer<SelectionDataModel> m_selection;
    QString m_sceneId;
    Time m_robotLogTime;
    QHash<const PointCloudData*, Cloud> m_clouds;
    QHash<const PointCloudData*, QFutureWatcher<Cloud>*> m_loading;
    bool m_reportedLoading = false;

    Camera m_camera;
    bool m_cameraFitted = false;
    int m_cameraMode = 0;
    bool m_orthographic = false;
    float m_orthographicHeight = 10.0f;
    bool m_manualFlightAlign = false;
    int m_shadingType = 0;
    int m_colorType = 0;
    double m_cutoffTimeMin = 0.0;
    double m_cutoffTimeMax;
    double m_heightPercentMin = 0.0;
    double m_heightPercentMax = 100.0;
    int m_pointSizeScale = 100;
    bool m_seeThrough = false;
    bool m_showPois = true;
    bool m_showDrone = true;
    bool m_detailLevels = false;
    int m_quality = 100;
    int m_measurementMode = NoMeasurement;
    QVector<QVector3D> m_measure;
    QVector<QVector<QVector3D>> m_savedMeasures;

    QVector3D m_boundsMin;
    QVector3D m_boundsMax;
    // The intensities and the times of the shown clouds' points (low above
    // high when there are none).
    std::pair<float, float> m_intensitySpan;
    std::pair<float, float> m_timeSpan;
    std::shared_ptr<const SceneGeometry> m_geometry;
    std::vector<float> m_markers;
    bool m_rebuildPending = false;
    QSize m_viewportSize{1280, 720};
    std::unique_ptr<OffscreenTarget> m_offscreen;
};

} // namespace korv
