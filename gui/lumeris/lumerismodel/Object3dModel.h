#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <scenedata/MapElementData.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class PointCloudData;
class TrajectoryData;

/// The QML face of one element of a flight's 3D scene (a map, a point cloud,
/// a trajectory): which QML item draws it (`url`), with which icon, title,
/// colour and visibility.
///
/// The element is not owned and may be null. It is held through a guarded
/// pointer: once the element is gone the wrapper reads as one without
/// element (title empty, not visible, the type's default colour) and writes
/// do nothing. The element's `modified` is relayed; `remove` asks the element
/// to be removed through its own `remove` slot (its owner then removes it).
class LUMERISMODEL_EXPORT Object3dModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY modified)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY modified)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    enum Object3dType {
        Unknown = 0,
        Trajectory = 1,
        PointCloud = 2,
    };
    Q_ENUM(Object3dType)

    Object3dModel(const QString& url, const QString& icon, MapElementData* data, QObject* parent = nullptr);
    ~Object3dModel() override;

    /// Transparent here; the element's colour in the subclasses that have one.
    virtual QColor color() const;
    /// Does nothing here.
    virtual void setColor(const QColor& color);

    const QString& url() const { return m_url; }
    const QString& icon() const { return m_icon; }
    /// The element, null without one or once it is gone.
    MapElementData* data() const { return m_data; }
    /// `Trajectory` or `PointCloud` after the element's class, else `Unknown`.
    Object3dType type() const;

    bool visible() const;
    void setVisible(bool visible);
    QString title() const;

    /// Emits `requestRemove`.
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void modified();
    void requestRemove();

private:
    QString m_url;
    QString m_icon;
    QPointer<MapElementData> m_data;
};

/// A trajectory: drawn by "qrc:/qml/TrajectoryItem.qml", green without
/// element; its colour is the trajectory's point colour.
class LUMERISMODEL_EXPORT TrajectoryModel : public Object3dModel
{
    Q_OBJECT
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY modified)

public:
    explicit TrajectoryModel(TrajectoryData* trajectory, QObject* parent = nullptr);
    ~TrajectoryModel() override;

    QColor color() const override;
    void setColor(const QColor& color) override;
    /// 0 without element.
    double pointSize() const;
    void setPointSize(double size);

private:
    TrajectoryData* trajectory() const;
};

/// A point cloud: no QML item of its own (the map draws its clouds), green
/// without element; its colour is the cloud's uniform colour.
class LUMERISMODEL_EXPORT PointCloudModel : public Object3dModel
{
    Q_OBJECT
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY modified)
    Q_PROPERTY(bool useUniformColor READ useUniformColor WRITE setUseUniformColor NOTIFY modified)

public:
    explicit PointCloudModel(PointCloudData* pointCloud, QObject* parent = nullptr);
    ~PointCloudModel() override;

    QColor color() const override;
    void setColor(const QColor& color) override;
    /// 0 without element; written as single precision.
    double pointSize() const;
    void setPointSize(double size);
    /// True without element.
    bool useUniformColor() const;
    void setUseUniformColor(bool use);

private:
    PointCloudData* pointCloud() const;
};

/// A mesh, drawn by "qrc:/qml/MeshItem.qml".
class LUMERISMODEL_EXPORT MeshModel : public Object3dModel
{
    Q_OBJECT

public:
    explicit MeshModel(MapElementData* data, QObject* parent = nullptr);
    ~MeshModel() override;
};

/// The drone, drawn by "qrc:/qml/RobotItem.qml".
class LUMERISMODEL_EXPORT Robot3dModel : public Object3dModel
{
    Q_OBJECT

public:
    explicit Robot3dModel(MapElementData* data, QObject* parent = nullptr);
    ~Robot3dModel() override;
};

} // namespace korv
