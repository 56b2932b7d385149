/*
 * Stores each value before announcing it, so directly connected receivers read the new one.
 */
#include "TestSnapshot.h"

namespace korv {

TestSnapshot::TestSnapshot() = default;

TestSnapshot::TestSnapshot(QObject* parent) : ISnapshot(parent) {}

// Lets a derived class pass its own private object down to the base.
TestSnapshot::TestSnapshot(QObjectPrivate& dd, QObject* parent) : ISnapshot(dd, parent) {}

TestSnapshot::~TestSnapshot() = default;

void TestSnapshot::setComment(const QString& comment)
{
    m_comment = comment;
    emit commentChanged();
}

void TestSnapshot::setLogTime(const Time& newTimeStamp, const QString& cameraImage)
{
    m_logTime = newTimeStamp;
    m_cameraImage = cameraImage;
    emit logTimeChanged();
}

void TestSnapshot::setLogTime(const Time& newTimeStamp)
{
    // Forwards an empty image name, so an earlier one is cleared and logTimeChanged is emitted
    // once.
    setLogTime(newTimeStamp, QString());
}

void TestSnapshot::setLoaded(bool loaded)
{
    m_loaded = loaded;
    emit loadedChanged();
}

void TestSnapshot::reconstruct()
{
    emit reconstructCalled();
}

} // namespace korv
