#pragma once

#include <dronespec/DroneSpec.h>
#include <dronespec/dronespec_export.h>

#include <QMap>

#include <atomic>

namespace korv {

/// The process-wide table of the drone models with known data:
///
/// | type     | main camera | camera position on the drone (x, y, z) |
/// |----------|-------------|----------------------------------------|
/// | `Tarvo2` | `Xacti`     | (0, 0, 0)                              |
/// | `Tarvo3` | `Xacti`     | (0.3, 0, -0.02), as floats             |
///
/// `Tarvo1` and `Unknown` have no entry. The content never changes after the
/// table is built.
///
/// Threads: the first use (`instance` or `get`), which builds the table, may
/// happen on several threads at once (the robot model reads the camera's
/// place while a flight loads on a worker): exactly one table is built and
/// every caller gets it. `destroy` is a main-thread call made when no other
/// thread uses the table; the specs it returned before are deleted with it.
class DRONESPEC_EXPORT DroneSpecDatabase
{
public:
    virtual ~DroneSpecDatabase();

    DroneSpecDatabase(const DroneSpecDatabase&) = delete;
    DroneSpecDatabase& operator=(const DroneSpecDatabase&) = delete;

    /// The table, built on the first call.
    static DroneSpecDatabase* instance();
    /// The entry of a type (building the table when needed), or null when the
    /// table has none (`Tarvo1`, `Unknown`, values outside the enum).
    static const DroneSpec* get(DroneSpecType::Type type);
    /// Deletes the table and its specs; a later call builds a fresh one.
    static void destroy();

    /// The entry of a type in this table, or null.
    const DroneSpec* find(DroneSpecType::Type type) const;

protected:
    DroneSpecDatabase();

private:
    QMap<DroneSpecType::Type, DroneSpec*> m_specs;
    static std::atomic<DroneSpecDatabase*> s_instance;
};

} // namespace korv
