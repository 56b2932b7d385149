#pragma once

#include <robot/robot_export.h>

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace korv {

/// The description of one recorded flight, as the flight list, importer and
/// exports pass it around (by value, also in queued signals: registered as
/// the meta-type "korv::FlightDescriptorData" when the library loads).
///
/// It holds the paths the lidar export reads: the onboard computer's bag
/// file and the flight's lidar metadata files. The flight's identity, mission
/// fields and other files are added by the parts of the system that use them.
class ROBOT_EXPORT FlightDescriptorData
{
public:
    const QString& obcBagFilePath() const { return m_obcBagFilePath; }
    void setObcBagFilePath(const QString& path) { m_obcBagFilePath = path; }

    const QStringList& lidarMetadataFilesPaths() const { return m_lidarMetadataFilesPaths; }
    void setLidarMetadataFilesPaths(const QStringList& paths) { m_lidarMetadataFilesPaths = paths; }

    bool operator==(const FlightDescriptorData& other) const
    {
        return m_obcBagFilePath == other.m_obcBagFilePath
            && m_lidarMetadataFilesPaths == other.m_lidarMetadataFilesPaths;
    }
    bool operator!=(const FlightDescriptorData& other) const { return !(*this == other); }

private:
    QString m_obcBagFilePath;
    QStringList m_lidarMetadataFilesPaths;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::FlightDescriptorData)
