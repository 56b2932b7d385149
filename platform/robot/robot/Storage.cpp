/*
 * Holds what a drone reports of its two storages: each setter leaves an equal value alone, else
 * stores first and signals after, so a slot reads the new value.
 */
#include "Storage.h"

namespace korv {

Storage::Storage(QObject* parent) : QObject(parent) {}

Storage::~Storage() = default;

void Storage::setCapacity(const DataSize& capacity)
{
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    emit capacityChanged();
}

void Storage::setFreeSpace(const DataSize& freeSpace)
{
    if (freeSpace == m_freeSpace)
        return;
    m_freeSpace = freeSpace;
    emit freeSpaceChanged();
}

void Storage::setAccessible(bool accessible)
{
    if (accessible == m_accessible)
        return;
    m_accessible = accessible;
    emit accessibilityChanged();
}

// Goes through the setters, so only values that differ signal; a slot run directly on
// capacityChanged still reads the old free space.
void Storage::copyValuesFrom(const Storage& other)
{
    setCapacity(other.m_capacity);
    setFreeSpace(other.m_freeSpace);
    setAccessible(other.m_accessible);
}

// The storages are Qt children of the parent and die with it.
Storages::Storages(QObject* parent) : m_obc(new Storage(parent)), m_camera(new Storage(parent)) {}

Storages::~Storages() = default;

} // namespace korv
