#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

namespace korv {

class FlightDescriptorListModel;
class IFlightManager;

/// The common base of the import screens' models: the flight manager's list
/// of flights to import as a `FlightDescriptorListModel`, whose bulk actions
/// become flight-manager calls (copy and move import into the import folder
/// of the core settings, remove deletes the found flights, open opens the
/// imported copy), the import folder and whether debug files come along.
///
/// Without a flight manager (or its list, or its settings) the actions do
/// nothing. A uuid that the list no longer holds when an import is asked is
/// skipped with a warning.
class LUMERISMODEL_EXPORT FlightImporterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::FlightDescriptorListModel* flightToImport READ flightToImport CONSTANT)
    Q_PROPERTY(bool importDebug READ importDebug WRITE setImportDebug NOTIFY importDebugChanged)
    Q_PROPERTY(QStringList importPaths READ importPaths NOTIFY importPathChanged)
    Q_PROPERTY(QString importPath READ importPath NOTIFY importPathChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)

public:
    FlightImporterModel(IFlightManager* flightManager, QObject* parent);
    ~FlightImporterModel() override;

    /// Searches the flights to import; `force` searches again even where
    /// nothing changed.
    Q_INVOKABLE virtual void findFlights(bool force) = 0;
    Q_INVOKABLE void findFlights() { findFlights(false); }
    /// Whether a drone is ready for import (never for the base).
    virtual bool connected() const;

    FlightDescriptorListModel* flightToImport() const { return m_flightToImport; }
    bool importDebug() const { return m_importDebug; }
    void setImportDebug(bool importDebug);
    QStringList importPaths() const;
    QString importPath() const;

    /// Forwards to the list model; nothing without one.
    Q_INVOKABLE void selectAll(bool select);
    /// Makes the folder the import folder of the core settings.
    Q_INVOKABLE void importPathBrowsed(QString importPath);

Q_SIGNALS:
    void importDebugChanged();
    void importPathChanged();
    void connectedChanged();

protected:
    IFlightManager* flightManager() const { return m_flightManager; }

protected Q_SLOTS:
    virtual void autoFindFlights() = 0;
    void onFlightsToCopy(QStringList flights);
    void onFlightsToMove(QStringList flights);
    void onFlightsToRemove(QStringList flights);
    void onFlightToOpen(QString uid);

private:
    void importFlights(const QStringList& uuids, bool move);

    IFlightManager* m_flightManager;
    FlightDescriptorListModel* m_flightToImport = nullptr;
    bool m_importDebug = true;
};

} // namespace korv
