#pragma once

#include <core/core_export.h>

#include <units/Time.h>
#include <viomapping/MappingTypes.h>

#include <QDir>
#include <QObject>
#include <QString>

#include <functional>

class QObjectPrivate;

namespace korv {

class AnalyticsApi;
class ColoredDataPoint;
class CoreSettings;
class Flight;
class FlightDescriptor;
class ICoreNotifier;
class IFlightManager;
class IFlightMapperFactory;
class IUpdateManager;
class NotificationCenter;
class RobotManager;
class TaskScheduler;
class UserManager;

/// The back end's facade as the models, the QML root object and the program
/// see it: the scheduler, the notification centre, the core settings, the
/// logged-in user, the flight manager, the connected drones, the update
/// managers, the analytics client and the mapping engine, and the long
/// operations on one flight (mapping, report, exports). `Veldra` is the one
/// implementation.
class CORE_EXPORT IVeldra : public QObject
{
    Q_OBJECT

public:
    /// What frames the frame export takes: from `startTime` to `endTime`
    /// (inclusive), every `interval`, on the flight's clock.
    struct FrameExportRange
    {
        Time startTime;
        Time endTime;
        Time interval;
    };

    /// Whether the frame export also writes a Pix4D project (with the Fast
    /// rather than the Robust template) and copies the two templates.
    struct Pix4dProjectOptions
    {
        bool exportProject = false;
        bool fast = false;
        bool exportTemplates = false;
    };

    /// The scheduler queue of every mapping task.
    static const QString MappingQueue;

    explicit IVeldra(QObject* parent = nullptr);
    ~IVeldra() override;

    virtual TaskScheduler* tasks() const = 0;
    virtual NotificationCenter* notifications() const = 0;
    /// The channel through which results are told to the user; may be null.
    virtual ICoreNotifier* notifier() const = 0;
    virtual CoreSettings* coreSettings() const = 0;
    virtual UserManager* userManager() const = 0;
    virtual void setUserManager(UserManager* manager) = 0;
    virtual IFlightManager* flightManager() const = 0;
    virtual RobotManager* robotManager() const = 0;
    virtual void setRobotManager(RobotManager* manager) = 0;
    virtual IUpdateManager* updateManager() const = 0;
    virtual void setUpdateManager(IUpdateManager* manager) = 0;
    virtual AnalyticsApi* analytics() const = 0;
    virtual void setAnalytics(AnalyticsApi* api) = 0;
    virtual IFlightMapperFactory* flightMapperFactory() const = 0;
    virtual bool automaticEnvironmentSetupAvailable() const = 0;
    virtual EnvForMapping::EnvForMappingState environmentMappingState() = 0;
    virtual bool setupEnvironmentForMapping() = 0;
    virtual bool mapFlightWhole(FlightDescriptor* descriptor) = 0;
    virtual bool mapOpenFlightPart(Flight* flight, const Time& start, const Time& end, int quality, bool calibrate,
                                   bool useCalibrationFile) = 0;
    virtual void createDocxReport(Flight* flight, const QString& path) = 0;
    virtual void exportFilteredPoints(Flight* flight, const QString& path,
                                      const std::function<bool(ColoredDataPoint&, bool)>& filter) = 0;
    virtual bool exportFrames(Flight* flight, const FrameExportRange& range, const QDir& folder,
                              const Pix4dProjectOptions& options) = 0;
    virtual bool exportPointsOfInterest(Flight* flight, const QString& folder) = 0;
    virtual bool exportLidarData(Flight* flight, const QString& folder) = 0;

signals:
    /// A report, point-cloud or radiation export ended.
    void exportFinishedCalled(bool success, QString reportPath);
    void frameExportFinished(bool success, QDir folder);
    void pointsOfInterestExportFinished(bool success, QDir folder);
    void lidarDataExportFinished(bool success, QDir folder);
    /// A connected drone runs firmware older than the latest known one.
    void robotNotUpToDateConnected(int id, QString robotVersion, QString latestVersion) const;
    /// A connected drone went away.
    void robotRemoved(int id) const;
    /// The user wants a file opened with the desktop's default application.
    void askOpenFile(QString filePath);
    /// The user wants a database flight pointed at its moved flight file.
    void askRelocateFlight(QString ekvoPath);

protected:
    IVeldra(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
