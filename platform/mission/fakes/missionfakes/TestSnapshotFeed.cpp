/*
 * Answers each request inside the call itself, so directly connected receivers have run before
 * fetchData returns the request number.
 */
#include "TestSnapshotFeed.h"

namespace korv {

TestSnapshotFeed::TestSnapshotFeed() = default;

TestSnapshotFeed::~TestSnapshotFeed() = default;

quint64 TestSnapshotFeed::fetchData(const Time&, const QString&)
{
    emit fetched(m_videoFrame, m_thermalFrame, 0.0, 0.0, m_cameraDistance, m_cameraType, m_cameraPosition,
                 m_radiationDoseRate, ++m_requests);
    return m_requests;
}

} // namespace korv
