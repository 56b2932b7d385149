#pragma once

#include <robot/robot_export.h>

#include <units/DataSize.h>

#include <QObject>

namespace korv {

/// One storage of a drone (its capacity, free space and whether it can be
/// reached), as the drone reports it. Sizes are invalid and the storage
/// inaccessible until set.
///
/// Each setter emits its change signal only when the value changes (sizes
/// compared with the units library's equality: validity and value in the
/// finer unit, so 1 MB replacing 1024 KB is no change).
class ROBOT_EXPORT Storage : public QObject
{
    Q_OBJECT
public:
    explicit Storage(QObject* parent = nullptr);
    ~Storage() override;

    const DataSize& capacity() const { return m_capacity; }
    const DataSize& freeSpace() const { return m_freeSpace; }
    bool isAccessible() const { return m_accessible; }

    void setCapacity(const DataSize& capacity);
    void setFreeSpace(const DataSize& freeSpace);
    void setAccessible(bool accessible);

    /// Copies capacity, free space and accessibility (with their signals);
    /// connections are not copied.
    void copyValuesFrom(const Storage& other);

signals:
    void capacityChanged();
    void freeSpaceChanged();
    void accessibilityChanged();
    /// A request to clear the storage, for whoever manages the drone's files
    /// (the storages manager connects to it): false empties the storage, true
    /// removes only its debug data. The model itself does nothing on it.
    void clear(bool debugDataOnly);

private:
    DataSize m_capacity;
    DataSize m_freeSpace;
    bool m_accessible = false;
};

/// The drone's two storages the application follows: the onboard computer's
/// (`obc`) and the camera's. Both exist for the whole life of the robot and
/// are its Qt children, so they move with it between threads.
///
/// `editObc` and `editCamera` are reachable through a read-only robot as
/// well: a storage is a live object whose signals the views connect to and
/// whose `clear` they emit.
class ROBOT_EXPORT Storages
{
public:
    /// Two empty storages, children of `parent`.
    explicit Storages(QObject* parent);
    ~Storages();

    Storages(const Storages&) = delete;
    Storages& operator=(const Storages&) = delete;

    const Storage* obc() const { return m_obc; }
    const Storage* camera() const { return m_camera; }
    /// The storages themselves, never null.
    Storage* editObc() const { return m_obc; }
    Storage* editCamera() const { return m_camera; }

private:
    Storage* m_obc;
    Storage* m_camera;
};

} // namespace korv
