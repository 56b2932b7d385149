#include "FlightDescriptorData.h"

namespace korv {

void FlightDescriptorData::setMission(const QString& inspectionName, const QString& flightName, int flightNumber,
                                      const QDateTime& date)
{
    m_inspectionName = inspectionName;
    m_flightName = flightName;
    m_flightNumber = flightNumber;
    m_missionDate = date;
}

QString FlightDescriptorData::flightDisplay() const
{
    QStringList parts;
    if (!m_inspectionName.isEmpty())
        parts << m_inspectionName;
    if (!m_flightName.isEmpty())
        parts << m_flightName;
    if (m_flightNumber >= 0)
        parts << QStringLiteral("#%1").arg(m_flightNumber);
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" - "));
    if (m_dateTime.isValid())
        return m_dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return m_uuid;
}

QStringList FlightDescriptorData::flightFiles() const
{
    QStringList files;
    const auto add = [&files](const QString& path) {
        if (!path.isEmpty())
            files << path;
    };
    add(m_ekvoFilePath);
    add(m_flightLogFilePath);
    for (const QString& path : m_videoFilesPaths)
        add(path);
    add(m_thermalVideoFilePath);
    add(m_thermalVideoMetaDataFilePath);
    add(m_thumbnailFilePath);
    for (const QString& path : m_debugFilesPaths)
        add(path);
    add(m_obcBagFilePath);
    for (const QString& path : m_lidarMetadataFilesPaths)
        add(path);
    return files;
}

bool FlightDescriptorData::operator==(const FlightDescriptorData& other) const
{
    return m_uuid == other.m_uuid && m_robot == other.m_robot && m_robotStatistics == other.m_robotStatistics
        && m_dateTime == other.m_dateTime
        && m_duration == other.m_duration && m_videoOffset == other.m_videoOffset
        && m_phase == other.m_phase && m_inspectionName == other.m_inspectionName
        && m_flightName == other.m_flightName && m_flightNumber == other.m_flightNumber
        && m_missionDate == other.m_missionDate && m_flightCount == other.m_flightCount
        && m_hasMap == other.m_hasMap && m_hasThermal == other.m_hasThermal
        && m_hasRadiation == other.m_hasRadiation && m_hasLidar == other.m_hasLidar
        && m_isMapping == other.m_isMapping && m_lastOpened == other.m_lastOpened
        && m_ekvoFilePath == other.m_ekvoFilePath && m_flightLogFilePath == other.m_flightLogFilePath
        && m_videoFilesPaths == other.m_videoFilesPaths && m_thermalVideoFilePath == other.m_thermalVideoFilePath
        && m_thermalVideoMetaDataFilePath == other.m_thermalVideoMetaDataFilePath
        && m_thumbnailFilePath == other.m_thumbnailFilePath && m_debugFilesPaths == other.m_debugFilesPaths
        && m_obcBagFilePath == other.m_obcBagFilePath && m_lidarMetadataFilesPaths == other.m_lidarMetadataFilesPaths
        && m_flightFilesSize == other.m_flightFilesSize;
}

} // namespace korv
