/*
 * Passes construction on to QObject and hands out robot ids from a counter kept per detector
 * object.
 */
#include "IRobotDetector.h"

namespace korv {

IRobotDetector::IRobotDetector()
    : QObject()
{
}

IRobotDetector::IRobotDetector(QObject* parent)
    : QObject(parent)
{
}

IRobotDetector::IRobotDetector(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

IRobotDetector::~IRobotDetector() = default;

int IRobotDetector::nextRobotId()
{
    return m_nextId++;
}

} // namespace korv
