/*
 * Test double that answers from memory. The names reported as remote and the last uploaded map
 * live in separate members, so an upload never changes the remote listing; a test sets that
 * listing itself and reads the uploads back afterwards.
 */
#include "fleetdeskfakes/TestFlightUploader.h"

#include <utility>

namespace korv {

TestFlightUploader::TestFlightUploader() = default;

TestFlightUploader::TestFlightUploader(const TestFlightUploader& other) = default;

// `std::move(other)` is only a cast and the base constructor takes just the base part, so the
// members of `other` are still intact for the initialisers below. `std::exchange` leaves its two
// containers definitely empty.
TestFlightUploader::TestFlightUploader(TestFlightUploader&& other) noexcept
    : IFlightUploader(std::move(other))
    , m_remoteObjects(std::exchange(other.m_remoteObjects, {}))
    , m_uploadedObjects(std::exchange(other.m_uploadedObjects, {}))
    , m_totalUploads(other.m_totalUploads)
{
}

TestFlightUploader& TestFlightUploader::operator=(const TestFlightUploader& other) = default;

TestFlightUploader& TestFlightUploader::operator=(TestFlightUploader&& other) noexcept
{
    if (this != &other) {
        IFlightUploader::operator=(std::move(other));
        m_remoteObjects = std::exchange(other.m_remoteObjects, {});
        m_uploadedObjects = std::exchange(other.m_uploadedObjects, {});
        m_totalUploads = other.m_totalUploads;
    }
    return *this;
}

TestFlightUploader::~TestFlightUploader() = default;

QSet<QString> TestFlightUploader::listRemoteObjects() const
{
    return m_remoteObjects;
}

bool TestFlightUploader::uploadObjects(const QMap<QString, QString>& objects)
{
    m_uploadedObjects = objects;
    // Adds the size of the map, not the number of new names: uploading the same two objects twice
    // gives 4.
    m_totalUploads += int(objects.size());
    return true;
}

void TestFlightUploader::setRemoteObjects(const QSet<QString>& objects)
{
    m_remoteObjects = objects;
}

QMap<QString, QString> TestFlightUploader::uploadedObjects()
{
    return m_uploadedObjects;
}

int TestFlightUploader::totalUploads() const
{
    return m_totalUploads;
}

} // namespace korv
