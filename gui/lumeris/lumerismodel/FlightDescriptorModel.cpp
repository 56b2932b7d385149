/*
 * Presents one flight to the user interface by asking its descriptor anew on each read; apart from
 * the tick in m_selected, no flight state is kept here. The getters fall back to a fixed value
 * when there is no descriptor, so callers need no check of their own. Edits change the flight data
 * in place through editFlight and then emit modified, the notification many of the properties
 * share. The action methods do no work themselves: they emit a signal and leave the rest to
 * whoever is connected.
 */
#include "lumerismodel/FlightDescriptorModel.h"

#include <coretools/RegularFile.h>
#include <dronespec/DroneSpec.h>
#include <mission/FlightDescriptor.h>
#include <units/DataSize.h>
#include <units/Time.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace korv {

FlightDescriptorModel::FlightDescriptorModel(QObject* parent) : QObject(parent) {}

FlightDescriptorModel::FlightDescriptorModel(FlightDescriptor* descriptor, QObject* parent)
    : QObject(parent), m_descriptor(descriptor)
{
    if (!m_descriptor)
        return;
    // Signals are connected straight to signals and carry no value, so a receiver calls the getter
    // again, which asks the descriptor.
    connect(m_descriptor, &FlightDescriptor::importStateChanged, this, &FlightDescriptorModel::importStateChanged);
    connect(m_descriptor, &FlightDescriptor::hasMapChanged, this, &FlightDescriptorModel::hasMapChanged);
    connect(m_descriptor, &FlightDescriptor::hasRadiationChanged, this, &FlightDescriptorModel::hasRadiationChanged);
    connect(m_descriptor, &FlightDescriptor::hasThermalChanged, this, &FlightDescriptorModel::hasThermalChanged);
    connect(m_descriptor, &FlightDescriptor::mappingInProgressChanged, this,
            &FlightDescriptorModel::mappingInProgressChanged);
}

FlightDescriptorModel::~FlightDescriptorModel() = default;

DroneSpecType::Type FlightDescriptorModel::droneType() const
{
    return m_descriptor ? m_descriptor->flight().robot().robotType() : DroneSpecType::Unknown;
}

QDateTime FlightDescriptorModel::date() const
{
    return m_descriptor ? m_descriptor->flight().dateTime() : QDateTime();
}

QString FlightDescriptorModel::robot() const
{
    return m_descriptor ? DroneSpec::toDisplay(droneType()) : QString();
}

QString FlightDescriptorModel::robotType() const
{
    return m_descriptor ? DroneSpec::toString(droneType()) : QString();
}

QString FlightDescriptorModel::inspectionName() const
{
    return m_descriptor ? m_descriptor->flight().inspectionName() : QString();
}

QString FlightDescriptorModel::flightName() const
{
    return m_descriptor ? m_descriptor->flight().flightName() : QString();
}

QString FlightDescriptorModel::flightDisplay() const
{
    return m_descriptor ? m_descriptor->flight().flightDisplay() : QString();
}

int FlightDescriptorModel::flightNumber() const
{
    // -1 stands for a missing descriptor, so it can't be mistaken for a flight numbered 0.
    return m_descriptor ? m_descriptor->flight().flightNumber() : -1;
}

int FlightDescriptorModel::flightCount() const
{
    return m_descriptor ? m_descriptor->flight().flightCount() : -1;
}

double FlightDescriptorModel::duration() const
{
    return m_descriptor ? m_descriptor->flight().duration().value(sec) : 0.0;
}

QString FlightDescriptorModel::log() const
{
    return m_descriptor ? m_descriptor->flight().flightLogFilePath() : QString();
}

QString FlightDescriptorModel::uuid() const
{
    return m_descriptor ? m_descriptor->flight().uuid() : QString();
}

bool FlightDescriptorModel::importing() const
{
    return m_descriptor && m_descriptor->importState() == FlightDescriptor::Importing;
}

bool FlightDescriptorModel::imported() const
{
    return m_descriptor && m_descriptor->importState() == FlightDescriptor::Imported;
}

QString FlightDescriptorModel::thumbnail() const
{
    // The file is checked on each read, so a picture that disappears or grows beyond the limit (16
    // << 20 = 16,777,216 bytes) gives an empty path the next time.
    const QString path = m_descriptor ? m_descriptor->flight().thumbnailFilePath() : QString();
    if (path.isEmpty() || !RegularFile::check(path, MaxThumbnailSize))
        return {};
    return path;
}

QString FlightDescriptorModel::rootPath() const
{
    // Works on the text of the path, so the file need not exist: /data/f1/a.x gives /data/f1.
    return m_descriptor ? QFileInfo(m_descriptor->flight().ekvoFilePath()).path() : QString();
}

QString FlightDescriptorModel::filesSize() const
{
    if (!m_descriptor)
        return QString();
    return DataSize(double(m_descriptor->flight().flightFilesSize()), Byte, true).toStringBestUnit(2, true);
}

bool FlightDescriptorModel::hasVideo() const
{
    // Tells whether the flight names video files, not whether they are still on disk.
    return m_descriptor && !m_descriptor->flight().videoFilesPaths().isEmpty();
}

bool FlightDescriptorModel::hasMap() const
{
    return m_descriptor && m_descriptor->flight().hasMap();
}

bool FlightDescriptorModel::hasRadiation() const
{
    return m_descriptor && m_descriptor->flight().hasRadiation();
}

bool FlightDescriptorModel::hasLidar() const
{
    return m_descriptor && m_descriptor->flight().hasLidar();
}

bool FlightDescriptorModel::hasThermal() const
{
    return m_descriptor && m_descriptor->flight().hasThermal();
}

bool FlightDescriptorModel::isMapping() const
{
    // Read from the flight's data, whereas mappingInProgress asks the descriptor itself; the two
    // are separate states.
    return m_descriptor && m_descriptor->flight().isMapping();
}

bool FlightDescriptorModel::mappingInProgress() const
{
    return m_descriptor && m_descriptor->isMappingInProgress();
}

FlightDescriptorModel::Phase FlightDescriptorModel::phase() const
{
    if (!m_descriptor)
        return Unknown;
    // The flight's phase numbers are one below this enum's, so a plain cast would be wrong: 0
    // would read as Unknown instead of Idle. Numbers outside 0 to 2 give Unknown.
    switch (m_descriptor->flight().phase()) {
    case 0:
        return Idle;
    case 1:
        return Flight;
    case 2:
        return HandHeld;
    default:
        return Unknown;
    }
}

bool FlightDescriptorModel::debugFileMissing() const
{
    if (!m_descriptor)
        return false;
    const QStringList& paths = m_descriptor->flight().debugFilesPaths();
    // One missing path is enough for true; a flight that names no debug files gives false.
    return std::any_of(paths.begin(), paths.end(), [](const QString& path) { return !QFileInfo::exists(path); });
}

bool FlightDescriptorModel::canUseCartiva() const
{
    return m_descriptor && firmwareAllowsCartiva(m_descriptor->flight().robot().robot().firmwareVersion());
}

bool FlightDescriptorModel::firmwareAllowsCartiva(const QString& firmwareVersion)
{
    // Needed beside the text comparison because a version such as 2023.05 sorts below 22-19: the
    // first characters match, then 0 is less than 2. By text alone 22-20 passes and 22-18 does
    // not. The pattern is static, so it is built once.
    static const QRegularExpression newerScheme(QStringLiteral("^\\d{4}\\.\\d{2}.*$"));
    return newerScheme.match(firmwareVersion).hasMatch() || firmwareVersion > QStringLiteral("22-19");
}

QString FlightDescriptorModel::removalText() const
{
    if (!m_descriptor)
        return QString();
    const FlightDescriptorData& data = m_descriptor->flight();
    QStringList named{tr("its flight file")};
    // What the removal deletes besides the flight file: each file or link
    // named, once; a folder goes only when left empty, and a path where
    // nothing is deletes nothing.
    QStringList files = data.flightFiles();
    // The flight file already stands first in the text, so it must not be counted again among the
    // recorded files.
    files.removeAll(data.ekvoFilePath());
    files.removeDuplicates();
    // The link test comes first because exists() follows links: a link with a missing target would
    // otherwise not count, though the link itself is there. For one file listed twice, a folder
    // and a path with nothing behind it, the count is 1.
    const qsizetype recorded = std::count_if(files.cbegin(), files.cend(), [](const QString& path) {
        const QFileInfo info(path);
        return info.isSymLink() || (info.exists() && !info.isDir());
    });
    // A count of 0 adds no phrase, 1 uses the singular, and 3 gives "its 3 recorded files".
    if (recorded == 1)
        named << tr("its recorded file");
    else if (recorded > 1)
        named << tr("its %1 recorded files").arg(recorded);
    // Named in every case, without looking whether such files exist.
    named << tr("its snapshot pictures and map files");
    // Both values go into a single arg call, so a folder name that happens to contain %2 is not
    // taken for the second placeholder.
    return tr("Removes the flight from the library and deletes what it names in %1:\n%2.\n"
              "Other files there, and what another flight file names, are kept.")
        .arg(QDir::toNativeSeparators(rootPath()), named.join(QStringLiteral(", ")));
}

void FlightDescriptorModel::setSelected(bool selected)
{
    // The early return keeps selectedChanged to real changes, so two-way bindings settle. The tick
    // belongs to this object and is not written to the descriptor.
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
}

void FlightDescriptorModel::setMission(const QString& inspectionName, const QString& flightName, int flightNumber)
{
    if (!m_descriptor)
        return;
    // The flight's texts are edited in place: `modified` follows every edit,
    // a repeated value included.
    FlightDescriptorData& data = m_descriptor->editFlight();
    // The mission fields are set together, so the current date is handed back to keep it
    // unchanged.
    data.setMission(inspectionName, flightName, flightNumber, data.dateTime());
    Q_EMIT modified();
}

void FlightDescriptorModel::setInspectionName(const QString& inspectionName)
{
    // The single-field setters fill in the other fields from the getters: setting number 4 on
    // flight F1 of inspection Tank passes Tank, F1 and 4. Without a descriptor the getters give
    // fallbacks and setMission drops the call.
    setMission(inspectionName, flightName(), flightNumber());
}

void FlightDescriptorModel::setFlightName(const QString& flightName)
{
    setMission(inspectionName(), flightName, flightNumber());
}

void FlightDescriptorModel::setFlightNumber(unsigned flightNumber)
{
    setMission(inspectionName(), flightName(), int(flightNumber));
}

void FlightDescriptorModel::setFlightCount(unsigned flightCount)
{
    if (!m_descriptor)
        return;
    // Set apart from the mission fields, since setMission takes no count.
    m_descriptor->editFlight().setFlightCount(int(flightCount));
    Q_EMIT modified();
}

void FlightDescriptorModel::import()
{
    // Only asks for the import; progress comes back through importStateChanged from the
    // descriptor.
    if (m_descriptor)
        Q_EMIT importFlight(uuid());
}

void FlightDescriptorModel::remove()
{
    if (m_descriptor)
        Q_EMIT removeFlight(uuid());
}

void FlightDescriptorModel::open()
{
    if (m_descriptor)
        Q_EMIT openFlight(uuid());
}

void FlightDescriptorModel::map()
{
    if (m_descriptor)
        Q_EMIT mapFlight(uuid());
}

void FlightDescriptorModel::clicked()
{
    // Passes this object itself, where the other actions pass the uuid, so the receiver can read
    // the flight's properties directly.
    if (m_descriptor)
        Q_EMIT clickedFlight(this);
}

} // namespace korv
