#pragma once

#include <viomapping/viomapping_export.h>

#include <QList>
#include <QMetaType>
#include <QString>

namespace korv {

/// The files of one map made by the mapping back end: its point cloud, its
/// trajectory and its folder. A path may be relative to the run's VIO folder.
class VIOMAPPING_EXPORT VioMapFiles
{
public:
    VioMapFiles() = default;
    VioMapFiles(const QString& pointCloudPath, const QString& trajPath, const QString& mapFolderPath);

    QString pointCloudPath() const { return m_pointCloudPath; }
    QString trajPath() const { return m_trajPath; }
    QString mapFolderPath() const { return m_mapFolderPath; }

    void setPointCloudPath(const QString& path) { m_pointCloudPath = path; }
    void setTrajPath(const QString& path) { m_trajPath = path; }
    void setMapFolderPath(const QString& path) { m_mapFolderPath = path; }

private:
    QString m_pointCloudPath;
    QString m_trajPath;
    QString m_mapFolderPath;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::VioMapFiles)
Q_DECLARE_METATYPE(QList<korv::VioMapFiles>)
