#pragma once

#include <scenedata/MapElementData.h>
#include <scenedata/scenedata_export.h>

#include <QColor>

namespace korv {

/// One point-cloud file of a map with its display settings. Only the path is
/// held; the file is read by whoever shows or exports it.
class SCENEDATA_EXPORT PointCloudData : public MapElementData
{
    Q_OBJECT

public:
    static const float DefaultPointSize;
    /// Opaque white.
    static const QColor DefaultPointColor;

    /// Logs a warning when no file exists at `pcFile`; the element is created all the same.
    PointCloudData(const QString& id, const QString& name, const QString& pcFile, bool active,
                   const QMatrix4x4& transform, float pointSize, QObject* parent = nullptr);
    ~PointCloudData() override;

    const QString& pcFile() const { return m_pcFile; }
    float pointSize() const { return m_pointSize; }
    const QColor& uniformColor() const { return m_uniformColor; }
    bool useUniformColor() const { return m_useUniformColor; }

    /// The setters emit `modified` when the value changes.
    void setPointSize(float pointSize);
    void setUniformColor(const QColor& color);
    void setUseUniformColor(bool use);

    /// A point cloud with the same settings, child of `parent`.
    PointCloudData* copy(QObject* parent) const override;

private:
    QString m_pcFile;
    float m_pointSize;
    bool m_useUniformColor = false;
    QColor m_uniformColor = DefaultPointColor;
};

} // namespace korv
