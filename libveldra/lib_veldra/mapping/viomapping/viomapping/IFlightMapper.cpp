/*
 * Holds the option keys and defaults of a flight mapping, stores the flight's inputs and finds
 * them in a folder. The search takes the videos first and the log second, and gives up at the
 * first count that does not fit.
 */
#include "viomapping/IFlightMapper.h"

#include <QDebug>

namespace korv {

// These strings are built during static initialisation, so another source file's static
// initialisers cannot count on them being ready.
const QString IFlightMapper::RobotIdKey = QStringLiteral("robot_id");
const QString IFlightMapper::FlightUuidKey = QStringLiteral("flight_uuid");
const QString IFlightMapper::StartKey = QStringLiteral("start");
const QString IFlightMapper::StopKey = QStringLiteral("stop");
const QString IFlightMapper::DoCalibrationKey = QStringLiteral("do_calibration");
const QString IFlightMapper::UseCamImuCalibFileKey = QStringLiteral("use_cam_imu_calib_file");
const QString IFlightMapper::OverwriteExportKey = QStringLiteral("overwrite_export");
const QString IFlightMapper::DefaultRobotId = QStringLiteral("no_robot_id_set");
const QString IFlightMapper::DefaultFlightUuid = QStringLiteral("flight_uuid");

IFlightMapper::IFlightMapper(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                             DroneSpecType::Type robotType, QObject* parent)
    : QObject(parent), m_videoFiles(videoFiles), m_logFile(logFile), m_vioFolder(vioFolder), m_robotType(robotType)
{
}

IFlightMapper::~IFlightMapper() = default;

bool IFlightMapper::retrieveFlightFiles(const QDir& folder, QStringList& videos, QString& log)
{
    // Name filters of QDir ignore case unless told otherwise.
    QStringList videoNames = folder.entryList({QStringLiteral("*.MOV")}, QDir::Files, QDir::NoSort);
    if (videoNames.isEmpty()) {
        qDebug().noquote() << "[Input data error] Video files not found in folder: " + folder.path();
        return false;
    }
    if (videoNames.size() > 2) {
        qDebug().noquote() << "[Input data error] More that 2 videos found in folder: " + folder.path();
        return false;
    }
    // The listing is unsorted, and this sort compares character codes, so the order does not
    // depend on the file system or locale: "B.MOV" comes before "a.MOV".
    videoNames.sort(Qt::CaseSensitive);
    for (const QString& name : videoNames)
        videos.append(folder.absoluteFilePath(name));

    const QStringList logNames = folder.entryList({QStringLiteral("*.LOG")}, QDir::Files, QDir::NoSort);
    // The videos have already been appended to the caller's list by now, so the outputs are only
    // meaningful when the result is true.
    if (logNames.isEmpty()) {
        qDebug().noquote() << "[Input data error] Log file not found in folder: " + folder.path();
        return false;
    }
    if (logNames.size() > 1) {
        qDebug().noquote() << "[Input data error] More that 1 log found in folder: " + folder.path();
        return false;
    }
    log = folder.absoluteFilePath(logNames.first());
    return true;
}

} // namespace korv
