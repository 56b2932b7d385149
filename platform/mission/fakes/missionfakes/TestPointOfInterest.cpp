/*
 * Stores values and snapshot pointers first and emits afterwards, so directly connected receivers
 * read the new state.
 */
#include "TestPointOfInterest.h"

namespace korv {

TestPointOfInterest::TestPointOfInterest(const QString& id, QObject* parent) : IPointOfInterest(parent), m_id(id) {}

TestPointOfInterest::~TestPointOfInterest() = default;

void TestPointOfInterest::setCriticality(const Criticality::Level& level)
{
    m_criticality = level;
    emit criticalityChanged();
}

bool TestPointOfInterest::addSnapshot(ISnapshot* snapshot)
{
    m_snapshots.append(snapshot);
    emit snapshotAdded(snapshot);
    emit snapshotsChanged();
    return true;
}

bool TestPointOfInterest::removeSnapshot(ISnapshot* snapshot)
{
    // A snapshot added twice goes in one call with one pair of signals; the pointer is only
    // compared, so null works too.
    m_snapshots.removeAll(snapshot);
    emit snapshotRemoved(snapshot);
    emit snapshotsChanged();
    return true;
}

void TestPointOfInterest::setLoaded(bool loaded)
{
    m_loaded = loaded;
    emit loadedChanged();
}

void TestPointOfInterest::reconstruct()
{
    emit reconstructCalled();
}

} // namespace korv
