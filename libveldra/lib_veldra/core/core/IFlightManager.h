#pragma once

#include <core/core_export.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace korv {

class AnalyticsApi;
class ConnectedRobot;
class CoreSettings;
class Flight;
class FlightDescriptor;
class FlightDescriptorList;
class IFlightDatabase;
class UserManager;

/// How the central object, the models, the screens and the program reach
/// flights: the flight list (the flight database) and the list of flights
/// found for import, finding, importing and deleting found flights, and
/// opening, closing, converting and relocating flights. Results come back
/// through the lists' signals, the notifier and the signals below.
class CORE_EXPORT IFlightManager : public QObject
{
    Q_OBJECT

public:
    /// The scheduler queue of imports and deletions of found flights.
    static const QString ImportQueue;

    explicit IFlightManager(QObject* parent = nullptr);
    ~IFlightManager() override;

    virtual UserManager* userManager() const = 0;
    virtual void setUserManager(UserManager* userManager) = 0;
    virtual void setAnalytics(AnalyticsApi* analytics) = 0;
    /// Blocks until the flight database is loaded into the flight list.
    virtual void waitForFlightsLoaded() = 0;
    virtual bool addFlightDescriptor(FlightDescriptor* descriptor) = 0;
    virtual bool addFlightsDescriptor(const QList<FlightDescriptor*>& descriptors) = 0;
    virtual const IFlightDatabase* flightDatabase() const = 0;
    virtual CoreSettings* coreSettings() const = 0;
    /// Searches a connected newer drone (its logbook on its storages).
    virtual void findFlights(const ConnectedRobot* robot, bool listIdle) = 0;
    /// Searches the older model's log and video folders.
    virtual void findFlights(const QStringList& logPaths, const QStringList& videoPaths, bool force) = 0;
    virtual void importFlight(FlightDescriptor* descriptor, const QString& importFolder, bool move,
                              bool importDebug) = 0;
    virtual void deleteImportFlights(const QStringList& uuids) = 0;
    virtual bool loadFlights() = 0;
    virtual FlightDescriptorList* flightsToImport() const = 0;
    virtual FlightDescriptorList* flights() const = 0;
    virtual bool openFlight(FlightDescriptor* descriptor) = 0;
    virtual bool openFlightByFile(const QString& path) = 0;
    virtual void closeFlight(FlightDescriptor* descriptor) = 0;
    virtual void closeAll() = 0;
    virtual const QMap<QString, Flight*>& openFlights() const = 0;
    virtual Flight* openedFlight(const QString& uuid) const = 0;
    virtual bool relocateFlight(const QString& oldPath, const QString& newPath) = 0;
    /// Removes the flight file's entry from the flight database (not its
    /// files), off the GUI thread.
    virtual void forgetFlight(const QString& flightFilePath) = 0;

signals:
    void flightAlreadyOpened(korv::Flight* flight);
    void flightOpened(korv::Flight* flight);
    void flightClosed(korv::Flight* flight);
};

} // namespace korv
