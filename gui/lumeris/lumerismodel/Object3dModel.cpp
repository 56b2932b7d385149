/*
 * Gives the elements of a 3D scene a common set of properties for QML. The base class stores only
 * the url and the icon and passes the rest through a guarded pointer to the element; the
 * subclasses cast that pointer to reach colour and point size. Changes come back from the element
 * as modified, and removal goes out to it as requestRemove.
 */
#include "lumerismodel/Object3dModel.h"

#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

namespace korv {

Object3dModel::Object3dModel(const QString& url, const QString& icon, MapElementData* data, QObject* parent)
    : QObject(parent), m_url(url), m_icon(icon), m_data(data)
{
    if (!data)
        return;
    connect(data, &MapElementData::modified, this, &Object3dModel::modified);
    // This connection is the only way remove() reaches the element; without an element the signal
    // is still emitted but removes nothing.
    connect(this, &Object3dModel::requestRemove, data, &MapElementData::remove);
}

Object3dModel::~Object3dModel() = default;

QColor Object3dModel::color() const
{
    return QColor(Qt::transparent);
}

// Kinds that do not override this, such as MeshModel and Robot3dModel, ignore a colour written to
// them.
void Object3dModel::setColor(const QColor&) {}

// Looks at the class of the element, not of the wrapper. A TrajectoryModel built on null is
// therefore Unknown, and a type filter set to Trajectory does not accept it.
Object3dModel::Object3dType Object3dModel::type() const
{
    if (qobject_cast<const TrajectoryData*>(m_data.data()))
        return Trajectory;
    if (qobject_cast<const PointCloudData*>(m_data.data()))
        return PointCloud;
    return Unknown;
}

bool Object3dModel::visible() const
{
    // Visibility is the element's active state and is not stored here, so two wrappers of one
    // element agree on it.
    return m_data && m_data->isActive();
}

void Object3dModel::setVisible(bool visible)
{
    if (m_data)
        m_data->setActive(visible);
}

QString Object3dModel::title() const
{
    return m_data ? m_data->name() : QString();
}

void Object3dModel::remove()
{
    emit requestRemove();
}

// ---------------------------------------------------------------------------

TrajectoryModel::TrajectoryModel(TrajectoryData* trajectory, QObject* parent)
    : Object3dModel(QStringLiteral("qrc:/qml/TrajectoryItem.qml"), QStringLiteral("qrc:/icons/trajectory.png"),
                    trajectory, parent)
{
}

TrajectoryModel::~TrajectoryModel() = default;

TrajectoryData* TrajectoryModel::trajectory() const
{
    // The constructor takes only a TrajectoryData, so the cast needs no check; null stays null.
    return static_cast<TrajectoryData*>(data());
}

QColor TrajectoryModel::color() const
{
    return trajectory() ? trajectory()->pointColor() : QColor(Qt::green);
}

void TrajectoryModel::setColor(const QColor& color)
{
    if (TrajectoryData* element = trajectory())
        element->setPointColor(color);
}

double TrajectoryModel::pointSize() const
{
    return trajectory() ? trajectory()->pointSize() : 0.0;
}

void TrajectoryModel::setPointSize(double size)
{
    if (TrajectoryData* element = trajectory())
        element->setPointSize(size);
}

// ---------------------------------------------------------------------------

PointCloudModel::PointCloudModel(PointCloudData* pointCloud, QObject* parent)
    : Object3dModel(QString(), QStringLiteral("qrc:/icons/lidar.png"), pointCloud, parent)
{
}

PointCloudModel::~PointCloudModel() = default;

PointCloudData* PointCloudModel::pointCloud() const
{
    return static_cast<PointCloudData*>(data());
}

QColor PointCloudModel::color() const
{
    // This is the uniform colour even while useUniformColor is false.
    return pointCloud() ? pointCloud()->uniformColor() : QColor(Qt::green);
}

void PointCloudModel::setColor(const QColor& color)
{
    if (PointCloudData* element = pointCloud())
        element->setUniformColor(color);
}

double PointCloudModel::pointSize() const
{
    return pointCloud() ? double(pointCloud()->pointSize()) : 0.0;
}

void PointCloudModel::setPointSize(double size)
{
    // A size such as 0.1 reaches the cloud as the nearest float, about 0.1000000015, so do not
    // expect to read back exactly the double that was written.
    if (PointCloudData* element = pointCloud())
        element->setPointSize(float(size));
}

bool PointCloudModel::useUniformColor() const
{
    return pointCloud() ? pointCloud()->useUniformColor() : true;
}

void PointCloudModel::setUseUniformColor(bool use)
{
    if (PointCloudData* element = pointCloud())
        element->setUseUniformColor(use);
}

// ---------------------------------------------------------------------------

MeshModel::MeshModel(MapElementData* data, QObject* parent)
    : Object3dModel(QStringLiteral("qrc:/qml/MeshItem.qml"), QStringLiteral("qrc:/icons/map.png"), data, parent)
{
}

// Neither this class nor Robot3dModel overrides the colour, so both read as transparent whatever
// their element is.
MeshModel::~MeshModel() = default;

Robot3dModel::Robot3dModel(MapElementData* data, QObject* parent)
    : Object3dModel(QStringLiteral("qrc:/qml/RobotItem.qml"), QStringLiteral("qrc:/icons/technology.png"), data,
                    parent)
{
}

Robot3dModel::~Robot3dModel() = default;

} // namespace korv
