/*
 * Holds the settings of a frame export and turns them into one request to the central object. The
 * setters store a value and signal only real changes, and a change of start, end or interval also
 * signals the frame count. On export, the count computed from these three fixes the last frame,
 * and both ends of the stretch are shifted from video time to log time.
 */
#include "lumerismodel/FrameExporterModel.h"
#include "lumerismodel/LocalPath_p.h"

#include "lumerismodel/FlightModel.h"
#include "lumerismodel/LumerisModelLogging_p.h"
#include "lumerismodel/ValueChange_p.h"

#include <core/IVeldra.h>
#include <coretools/FilesUtils.h>
#include <mission/Flight.h>
#include <robot/Robot.h>

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korv {

namespace {

template <typename T>
bool store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Being an exact match, this overload is chosen over the template for doubles, so the times go
// through ValueChange while booleans and strings use plain equality.
bool store(double& field, double value)
{
    if (!ValueChange::differs(field, value))
        return false;
    field = value;
    return true;
}

} // namespace

FrameExporterModel::FrameExporterModel(IVeldra* veldra, FlightModel* flightModel, QObject* parent)
    : QObject(parent), m_veldra(veldra), m_flightModel(flightModel)
{
    // The count is computed on demand and not stored, so its signal follows each of its three
    // inputs, even if the resulting number stays the same.
    connect(this, &FrameExporterModel::startTimeChanged, this, &FrameExporterModel::frameCountChanged);
    connect(this, &FrameExporterModel::endTimeChanged, this, &FrameExporterModel::frameCountChanged);
    connect(this, &FrameExporterModel::intervalChanged, this, &FrameExporterModel::frameCountChanged);
}

FrameExporterModel::~FrameExporterModel() = default;

void FrameExporterModel::setStartTime(double seconds)
{
    if (store(m_startTime, seconds))
        emit startTimeChanged();
}

void FrameExporterModel::setEndTime(double seconds)
{
    if (store(m_endTime, seconds))
        emit endTimeChanged();
}

void FrameExporterModel::setInterval(double seconds)
{
    if (store(m_interval, seconds))
        emit intervalChanged();
}

void FrameExporterModel::setExportPix4dProject(bool on)
{
    if (store(m_exportPix4dProject, on))
        emit exportPix4dProjectChanged();
}

void FrameExporterModel::setPhotogramexportFast(bool on)
{
    if (store(m_photogramexportFast, on))
        emit photogramexportFastChanged();
}

void FrameExporterModel::setExportPix4dTemplates(bool on)
{
    if (store(m_exportPix4dTemplates, on))
        emit exportPix4dTemplatesChanged();
}

void FrameExporterModel::setOutputDirectory(const QString& directory)
{
    if (store(m_outputDirectory, localPathOf(directory)))
        emit outputDirectoryChanged();
}

int FrameExporterModel::frameCount() const
{
    const double intervals = (m_endTime - m_startTime) / m_interval;
    // The negated comparisons also reject NaN, which a plain "<= 0" would let through. A zero
    // interval, whose division gives infinity or NaN, ends here too.
    if (!(m_interval > 0) || !(intervals > 0) || !std::isfinite(intervals))
        return 0;
    // From 0 to 0.3 every 0.1 the division gives slightly less than 3, and the small tolerance
    // keeps the count at 3 instead of 2. The cap comes before the cast, since converting a double
    // beyond the int range is undefined.
    return static_cast<int>(std::min(std::floor(intervals + 1e-6), double(std::numeric_limits<int>::max())));
}

void FrameExporterModel::exportFrames()
{
    Flight* flight = m_flightModel ? m_flightModel->flight() : nullptr;
    if (!flight || !flight->robot() || !m_veldra) {
        qCWarning(lcLumerisModel) << "No flight or robot to export frames";
        return;
    }
    const int count = frameCount();
    if (count < 1) {
        qCWarning(lcLumerisModel) << "No frame to export" << m_startTime << m_endTime << m_interval;
        return;
    }
    // The panel's video times become log times, as the player maps them.
    const Time known = flight->robot()->videoOffset();
    const Time offset = known.isValid() ? known : Time(0, sec, true);
    // The last frame lies count - 1 intervals after the first. From 2 to 5 every 1 the count is 3
    // and the last frame is at 4; with an offset of 1.5 the range becomes 3.5 to 5.5. The interval
    // is a duration, so it takes no offset.
    const double last = m_startTime + (count - 1) * m_interval;
    const IVeldra::FrameExportRange range{Time(m_startTime, sec, true) + offset, Time(last, sec, true) + offset,
                                          Time(m_interval, sec, true)};
    const IVeldra::Pix4dProjectOptions options{m_exportPix4dProject, m_photogramexportFast, m_exportPix4dTemplates};
    m_veldra->exportFrames(flight, range, QDir(m_outputDirectory), options);
}

QString FrameExporterModel::initialBrowseFolder() const
{
    const QString dir = m_flightModel ? m_flightModel->dir() : QString();
    // A flight that is gone has no folder: no answer rather than "/".
    if (dir.isEmpty())
        return {};
    return FilesUtils::findExistingAncestorDir(dir + QStringLiteral("/frames/"));
}

} // namespace korv
