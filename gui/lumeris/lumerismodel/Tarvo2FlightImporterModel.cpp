/*
 * Keeps a list of candidate folders for logs and another for videos, each with a selected index
 * and path, and hands the selected pair to the flight manager. A drive scan or a browsed folder
 * rebuilds a list, looks up an index in it, and that index then sets the path. Only a path that
 * really changes emits its signal, which leads to autoFindFlights. The log and video halves mirror
 * each other and are kept in step by hand.
 */
#include "lumerismodel/Tarvo2FlightImporterModel.h"

#include <core/IFlightManager.h>
#include <coretools/ListUtils.h>
#include <ingest/Tarvo2FlightFinder.h>

#include <QTimer>

namespace korv {

namespace {

/// The drives followed by the browsed folder when there is one that the
/// drives do not already hold.
QStringList candidates(const QStringList& drives, const QString& browsed)
{
    QStringList all = drives;
    if (!browsed.isEmpty() && !all.contains(browsed))
        all << browsed;
    return all;
}

} // namespace

Tarvo2FlightImporterModel::Tarvo2FlightImporterModel(IFlightManager* flightManager, QObject* parent)
    : FlightImporterModel(flightManager, parent), m_timer(new QTimer(this))
{
    connect(this, &Tarvo2FlightImporterModel::selectedLogsPathModified, this,
            &Tarvo2FlightImporterModel::autoFindFlights);
    connect(this, &Tarvo2FlightImporterModel::selectedVideosPathModified, this,
            &Tarvo2FlightImporterModel::autoFindFlights);
    connect(m_timer, &QTimer::timeout, this, &Tarvo2FlightImporterModel::detectDrives);
    m_timer->start(DriveScanIntervalMs);
    // Puts the first scan off until the constructor has returned, so connections its caller makes
    // straight away still receive the results.
    QTimer::singleShot(0, this, &Tarvo2FlightImporterModel::detectDrives);
}

Tarvo2FlightImporterModel::~Tarvo2FlightImporterModel() = default;

void Tarvo2FlightImporterModel::findFlights(bool force)
{
    if (IFlightManager* manager = flightManager())
        manager->findFlights(QStringList{m_selectedLogsPath}, QStringList{m_selectedVideosPath}, force);
}

void Tarvo2FlightImporterModel::detectDrives()
{
    // The path is copied before the list is rebuilt, because the same folder can end up at another
    // index. With A and B listed and B selected at 1, losing A leaves B at 0: the index signal is
    // emitted, but the path stays B and no search starts.
    const QString logs = m_selectedLogsPath;
    m_detectedLogStorages = Tarvo2FlightFinder::findLogStorages();
    updateCandidateLogsPaths();
    setSelectedLogsPathIndex(ListUtils::indexOfSelected(m_candidateLogsPaths, logs));

    const QString videos = m_selectedVideosPath;
    m_detectedMediaStorages = Tarvo2FlightFinder::findMediaStorages();
    updateCandidateVideosPaths();
    setSelectedVideosPathIndex(ListUtils::indexOfSelected(m_candidateVideosPaths, videos));
}

void Tarvo2FlightImporterModel::logsFolderBrowsed(QString folderPath)
{
    // Must be stored before the update, which reads it. It then stays a candidate through later
    // drive scans until another browsed folder replaces it.
    m_browsedLogsFolder = folderPath;
    updateCandidateLogsPaths();
    setSelectedLogsPathIndex(ListUtils::indexOfSelected(m_candidateLogsPaths, folderPath));
}

void Tarvo2FlightImporterModel::videosFolderBrowsed(QString folderPath)
{
    m_browsedVideosFolder = folderPath;
    updateCandidateVideosPaths();
    setSelectedVideosPathIndex(ListUtils::indexOfSelected(m_candidateVideosPaths, folderPath));
}

void Tarvo2FlightImporterModel::updateCandidateLogsPaths()
{
    const QStringList paths = candidates(m_detectedLogStorages, m_browsedLogsFolder);
    // A scan that finds the same folders in the same order stops here, so the timer does not make
    // views reload at every tick.
    if (paths == m_candidateLogsPaths)
        return;
    m_candidateLogsPaths = paths;
    Q_EMIT candidateLogsPathsModified();
}

void Tarvo2FlightImporterModel::updateCandidateVideosPaths()
{
    const QStringList paths = candidates(m_detectedMediaStorages, m_browsedVideosFolder);
    if (paths == m_candidateVideosPaths)
        return;
    m_candidateVideosPaths = paths;
    Q_EMIT candidateVideosPathsModified();
}

void Tarvo2FlightImporterModel::setSelectedLogsPathIndex(int index)
{
    if (index != m_selectedLogsPathIndex) {
        m_selectedLogsPathIndex = index;
        Q_EMIT selectedLogsPathIndexChanged();
    }
    // Runs even for an unchanged index, because the list beneath it may be new: if index 0 meant A
    // and the list now starts with B, setting 0 again moves the path to B without an index signal.
    setSelectedLogsPath(ListUtils::valueAtIndex(m_candidateLogsPaths, m_selectedLogsPathIndex));
}

void Tarvo2FlightImporterModel::setSelectedVideosPathIndex(int index)
{
    if (index != m_selectedVideosPathIndex) {
        m_selectedVideosPathIndex = index;
        Q_EMIT selectedVideosPathIndexChanged();
    }
    setSelectedVideosPath(ListUtils::valueAtIndex(m_candidateVideosPaths, m_selectedVideosPathIndex));
}

void Tarvo2FlightImporterModel::setSelectedLogsPath(const QString& path)
{
    if (path == m_selectedLogsPath)
        return;
    m_selectedLogsPath = path;
    Q_EMIT selectedLogsPathModified();
}

void Tarvo2FlightImporterModel::setSelectedVideosPath(const QString& path)
{
    if (path == m_selectedVideosPath)
        return;
    m_selectedVideosPath = path;
    Q_EMIT selectedVideosPathModified();
}

void Tarvo2FlightImporterModel::autoFindFlights()
{
    // When both paths start empty and one scan fills both, the log path's signal finds no video
    // path and is ignored; the video path's signal then starts a single search.
    if (!m_selectedLogsPath.isEmpty() && !m_selectedVideosPath.isEmpty())
        findFlights(false);
}

} // namespace korv
