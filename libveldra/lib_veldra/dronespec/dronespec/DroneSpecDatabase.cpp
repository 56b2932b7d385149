/*
 * Holds the process-wide table of drone models, built on first use and owned through one atomic
 * pointer. Lookups by type go through the instance, which takes the mutex just when no table is
 * published yet. Destroying resets the pointer, so the next lookup builds again.
 */
#include "DroneSpecDatabase.h"

#include <QMutex>
#include <QMutexLocker>

namespace korv {

namespace {
// Serialises building and destroying the table; readers of a built table
// only load the atomic pointer.
QMutex s_instanceMutex;
} // namespace

std::atomic<DroneSpecDatabase*> DroneSpecDatabase::s_instance{nullptr};

DroneSpecDatabase::DroneSpecDatabase()
{
    auto* tarvo2 = new DroneSpec(DroneSpecType::Tarvo2);
    tarvo2->setMainCamera(CameraType::Xacti);
    tarvo2->setCameraPositionOnRobot(QVector3D(0.0f, 0.0f, 0.0f));
    m_specs.insert(DroneSpecType::Tarvo2, tarvo2);

    auto* tarvo3 = new DroneSpec(DroneSpecType::Tarvo3);
    tarvo3->setMainCamera(CameraType::Xacti);
    tarvo3->setCameraPositionOnRobot(QVector3D(0.3f, 0.0f, -0.02f));
    m_specs.insert(DroneSpecType::Tarvo3, tarvo3);
}

DroneSpecDatabase::~DroneSpecDatabase()
{
    qDeleteAll(m_specs);
}

DroneSpecDatabase* DroneSpecDatabase::instance()
{
    DroneSpecDatabase* database = s_instance.load(std::memory_order_acquire);
    if (database)
        return database;
    QMutexLocker locker(&s_instanceMutex);
    // Another thread may have built the table while this one waited for the lock, so the pointer
    // is read again; the mutex already gives the ordering.
    database = s_instance.load(std::memory_order_relaxed);
    if (!database) {
        database = new DroneSpecDatabase;
        // Pairs with the acquire load above: a thread that sees the pointer also sees the filled
        // map.
        s_instance.store(database, std::memory_order_release);
    }
    return database;
}

const DroneSpec* DroneSpecDatabase::get(DroneSpecType::Type type)
{
    return instance()->find(type);
}

void DroneSpecDatabase::destroy()
{
    QMutexLocker locker(&s_instanceMutex);
    delete s_instance.exchange(nullptr, std::memory_order_acq_rel);
}

const DroneSpec* DroneSpecDatabase::find(DroneSpecType::Type type) const
{
    return m_specs.value(type, nullptr);
}

} // namespace korv
