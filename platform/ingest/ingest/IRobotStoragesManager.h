#pragma once

#include <ingest/StoragePathTranslation.h>
#include <ingest/ingest_export.h>

#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// The flight import's access to files (defined with the import).
class FileManager;

/// The storages of one connected drone (camera, avionics, onboard computer)
/// as folders on this computer.
///
/// `storageCleared` may be emitted from a worker thread.
class INGEST_EXPORT IRobotStoragesManager : public QObject
{
    Q_OBJECT

public:
    /// Which storages can be reached, and whether logging in to the onboard
    /// computer's failed.
    struct StoragesState
    {
        bool cameraReady = false;
        bool avionicsReady = false;
        bool obcReady = false;
        bool obcLoginFailed = false;

        bool operator==(const StoragesState& other) const
        {
            return cameraReady == other.cameraReady && avionicsReady == other.avionicsReady
                && obcReady == other.obcReady && obcLoginFailed == other.obcLoginFailed;
        }
        bool operator!=(const StoragesState& other) const { return !(*this == other); }
    };

    explicit IRobotStoragesManager(QObject* parent);
    IRobotStoragesManager();
    ~IRobotStoragesManager() override;

    /// True when every storage can be reached.
    virtual bool isReady() const = 0;
    virtual StoragesState storagesState() const = 0;
    virtual QString cameraRoot() const = 0;
    virtual QString obcRoot() const = 0;
    virtual QString avionicsRoot() const = 0;
    virtual const StoragePathTranslation& pathTranslations() const = 0;
    virtual void setupFileManager(FileManager* fileManager) const = 0;

signals:
    void readyChanged();
    void storagesStateChanged();
    void storageCleared(bool success);

protected:
    IRobotStoragesManager(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
