/*
 * Holds a point cloud's path and display settings without opening the file; each setter hands its
 * field and the new value to the inherited updateSetting.
 */
#include "PointCloudData.h"

#include <scenedata/SceneDataLog.h>

#include <QFileInfo>

namespace korv {

const float PointCloudData::DefaultPointSize = 1.0f;
const QColor PointCloudData::DefaultPointColor = QColor::fromRgb(255, 255, 255, 255);

PointCloudData::PointCloudData(const QString& id, const QString& name, const QString& pcFile, bool active,
                               const QMatrix4x4& transform, float pointSize, QObject* parent)
    : MapElementData(id, name, active, transform, parent), m_pcFile(pcFile), m_pointSize(pointSize)
{
    // A missing file does not stop construction; the path is kept as given.
    if (!QFileInfo::exists(pcFile))
        qCWarning(sceneDataLog) << "Point cloud file does not exist" << pcFile;
}

PointCloudData::~PointCloudData() = default;

void PointCloudData::setPointSize(float pointSize)
{
    updateSetting(m_pointSize, pointSize);
}

void PointCloudData::setUniformColor(const QColor& color)
{
    updateSetting(m_uniformColor, color);
}

void PointCloudData::setUseUniformColor(bool use)
{
    updateSetting(m_useUniformColor, use);
}

PointCloudData* PointCloudData::copy(QObject* parent) const
{
    auto* cloud = new PointCloudData(id(), name(), m_pcFile, isActive(), transform(), m_pointSize, parent);
    // The constructor takes no colour settings, so they are assigned here; otherwise the copy
    // would fall back to opaque white with the uniform colour off.
    cloud->m_uniformColor = m_uniformColor;
    cloud->m_useUniformColor = m_useUniformColor;
    return cloud;
}

} // namespace korv
