/*
 * Implements a flight description as a value whose fields sit in one reference-counted block.
 * Copying shares the block, and the first write through a non-const descriptor detaches it by
 * copying the whole block. Default-constructed descriptors all start on a single static empty
 * block, while the display text, file list and comparison are worked out from the fields on each
 * call.
 */
#include "FlightDescriptorData.h"

namespace korv {

const QSharedDataPointer<FlightDescriptorData::Data>& FlightDescriptorData::emptyData()
{
    // The static keeps its own reference, so a descriptor using this block brings the count to at
    // least two. A write through that descriptor therefore detaches first and leaves the shared
    // empty block unchanged.
    static const QSharedDataPointer<Data> empty(new Data);
    return empty;
}

FlightDescriptorData::FlightDescriptorData() : d(emptyData()) {}

// Allocates its own block because the body writes at once; starting from the empty one would only
// add a detach.
FlightDescriptorData::FlightDescriptorData(const QString& uuid) : d(new Data)
{
    d->m_uuid = uuid;
}

// Declaring the copy operations suppresses implicit moves, so an rvalue is copied too and its
// source keeps a non-null d, which the accessors dereference unchecked.
FlightDescriptorData::FlightDescriptorData(const FlightDescriptorData& other) = default;
FlightDescriptorData& FlightDescriptorData::operator=(const FlightDescriptorData& other) = default;
FlightDescriptorData::~FlightDescriptorData() = default;

void FlightDescriptorData::setMission(const QString& inspectionName, const QString& flightName, int flightNumber,
                                      const QDateTime& date)
{
    d->m_inspectionName = inspectionName;
    d->m_flightName = flightName;
    d->m_flightNumber = flightNumber;
    d->m_missionDate = date;
}

QString FlightDescriptorData::flightDisplay() const
{
    QStringList parts;
    if (!d->m_inspectionName.isEmpty())
        parts << d->m_inspectionName;
    if (!d->m_flightName.isEmpty())
        parts << d->m_flightName;
    // Zero counts as set. With inspection "Tower", no flight name and number 3, the result is
    // "Tower - #3".
    if (d->m_flightNumber >= 0)
        parts << QStringLiteral("#%1").arg(d->m_flightNumber);
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" - "));
    // Uses the flight's start, not the mission date, and formats it without converting the time
    // zone.
    if (d->m_dateTime.isValid())
        return d->m_dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return d->m_uuid;
}

QStringList FlightDescriptorData::flightFiles() const
{
    QStringList files;
    const auto add = [&files](const QString& path) {
        if (!path.isEmpty())
            files << path;
    };
    add(d->m_ekvoFilePath);
    add(d->m_flightLogFilePath);
    for (const QString& path : d->m_videoFilesPaths)
        add(path);
    add(d->m_thermalVideoFilePath);
    add(d->m_thermalVideoMetaDataFilePath);
    add(d->m_thumbnailFilePath);
    for (const QString& path : d->m_debugFilesPaths)
        add(path);
    add(d->m_obcBagFilePath);
    for (const QString& path : d->m_lidarMetadataFilesPaths)
        add(path);
    return files;
}

bool FlightDescriptorData::operator==(const FlightDescriptorData& other) const
{
    // Compares block addresses, so unmodified copies match without the field-by-field pass.
    if (d == other.d)
        return true;
    // A field added to Data must be added here too, or descriptors differing only in it compare
    // equal.
    return d->m_uuid == other.d->m_uuid && d->m_robot == other.d->m_robot && d->m_robotStatistics == other.d->m_robotStatistics
        && d->m_dateTime == other.d->m_dateTime
        && d->m_duration == other.d->m_duration && d->m_videoOffset == other.d->m_videoOffset
        && d->m_phase == other.d->m_phase && d->m_inspectionName == other.d->m_inspectionName
        && d->m_flightName == other.d->m_flightName && d->m_flightNumber == other.d->m_flightNumber
        && d->m_missionDate == other.d->m_missionDate && d->m_flightCount == other.d->m_flightCount
        && d->m_hasMap == other.d->m_hasMap && d->m_hasThermal == other.d->m_hasThermal
        && d->m_hasRadiation == other.d->m_hasRadiation && d->m_hasLidar == other.d->m_hasLidar
        && d->m_isMapping == other.d->m_isMapping && d->m_lastOpened == other.d->m_lastOpened
        && d->m_ekvoFilePath == other.d->m_ekvoFilePath && d->m_flightLogFilePath == other.d->m_flightLogFilePath
        && d->m_videoFilesPaths == other.d->m_videoFilesPaths && d->m_thermalVideoFilePath == other.d->m_thermalVideoFilePath
        && d->m_thermalVideoMetaDataFilePath == other.d->m_thermalVideoMetaDataFilePath
        && d->m_thumbnailFilePath == other.d->m_thumbnailFilePath && d->m_debugFilesPaths == other.d->m_debugFilesPaths
        && d->m_obcBagFilePath == other.d->m_obcBagFilePath && d->m_lidarMetadataFilesPaths == other.d->m_lidarMetadataFilesPaths
        && d->m_flightFilesSize == other.d->m_flightFilesSize;
}

} // namespace korv
