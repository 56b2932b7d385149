/*
 * Collects JSON documents in arrival order: the text overload of `add` parses and hands the result
 * to the document overload, which does the appending.
 */
#include "FlightLogbook.h"

#include "RobotLog_p.h"

#include <QJsonParseError>

namespace korv {

Q_LOGGING_CATEGORY(robotLog, "robot.default")

FlightLogbook::FlightLogbook(QObject* parent) : QObject(parent) {}

FlightLogbook::~FlightLogbook() = default;

bool FlightLogbook::add(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // `fromJson` gives a null document when parsing fails, so `error` holds the reason here.
    if (document.isNull()) {
        qCWarning(robotLog) << "Could not read flight logbook entry:" << error.errorString();
        return false;
    }
    return add(document);
}

bool FlightLogbook::add(const QJsonDocument& document)
{
    if (document.isNull())
        return false;
    m_entries.append(document);
    return true;
}

void FlightLogbook::setComplete(bool complete)
{
    // Without this test a repeated call would notify listeners though nothing changed.
    if (complete == m_complete)
        return;
    m_complete = complete;
    emit completeChanged();
}

void FlightLogbook::copyValuesFrom(const FlightLogbook& other)
{
    m_entries = other.m_entries;
    m_complete = other.m_complete;
}

} // namespace korv
