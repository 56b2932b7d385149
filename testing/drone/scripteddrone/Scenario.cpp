/*
 * Turns a scenario into JSON and back, so that one program can save it to a file and another can
 * load it. save writes what toJson builds, and load hands the parsed object to fromJson. The shape
 * of the flights, the robot and the family list is checked here, while the fields of robots,
 * devices and families are left to their own types. Failures come back as false or an empty
 * optional, with the reason in error if the caller gave one.
 */
#include "Scenario.h"

#include <coretools/WholeFileWriter.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace dronetest {

namespace {

// The result is false so that a caller can report and return in one statement.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool readFlights(const QJsonValue& value, QList<Scenario::Flight>& flights, QString* error)
{
    // A missing key means no flights. An explicit null is not undefined and is rejected below.
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail(error, "\"flights\" must be an array");
    for (int i = 0; i < value.toArray().size(); ++i) {
        // An entry that is not an object becomes an empty one here, and so fails the check for its
        // texts.
        const QJsonObject flight = value.toArray().at(i).toObject();
        if (!flight.value("uid").isString() || !flight.value("json").isString())
            return fail(error, QString("flights[%1] needs a \"uid\" and a \"json\" text").arg(i));
        // A missing, fractional or non-numeric version becomes -1 and is refused. The upper bound
        // keeps 70000 from wrapping to 4464 in the 16-bit cast.
        const int version = flight.value("version").toInt(-1);
        if (version < 0 || version > 0xFFFF)
            return fail(error, QString("flights[%1].version must be 0 to 65535").arg(i));
        flights.append({flight.value("uid").toString(), quint16(version), flight.value("json").toString()});
    }
    return true;
}

} // namespace

QJsonObject Scenario::toJson() const
{
    QJsonArray flightList;
    for (const Flight& flight : flights)
        flightList.append(QJsonObject({{"uid", flight.uid}, {"version", flight.version}, {"json", flight.json}}));
    QJsonArray deviceList;
    for (const id::DeviceInfo& info : devices)
        deviceList.append(info.toJson());
    QJsonObject object({{"flights", flightList}, {"robot", robot.toJson()}, {"devices", deviceList}});
    // Written only when set, because no list and an empty list differ: an empty array reads back
    // as a list that is set but has no families.
    if (families) {
        QJsonArray familyList;
        for (const ptc::FamilyVersion& family : *families)
            familyList.append(family.toJson());
        object.insert("families", familyList);
    }
    return object;
}

std::optional<Scenario> Scenario::fromJson(const QJsonObject& object, QString* error)
{
    Scenario scenario;
    if (!readFlights(object.value("flights"), scenario.flights, error))
        return std::nullopt;
    // The robot may be left out, but a null or any other value that is not an object is an error.
    if (object.contains("robot") && !object.value("robot").isObject()) {
        fail(error, "\"robot\" must be an object");
        return std::nullopt;
    }
    scenario.robot.fromJson(object.value("robot"));
    // Unlike the flights, devices that are missing or not an array just give an empty list,
    // without an error.
    for (const QJsonValue& value : object.value("devices").toArray()) {
        id::DeviceInfo info;
        info.fromJson(value);
        scenario.devices.append(info);
    }
    if (object.contains("families")) {
        if (!object.value("families").isArray()) {
            fail(error, "\"families\" must be an array");
            return std::nullopt;
        }
        QList<ptc::FamilyVersion> families;
        for (const QJsonValue& value : object.value("families").toArray()) {
            ptc::FamilyVersion family;
            family.fromJson(value);
            families.append(family);
        }
        // Assigned only when the key was there, so the optional stays empty otherwise.
        scenario.families = families;
    }
    return scenario;
}

bool Scenario::save(const QString& path, QString* error) const
{
    QString reason;
    // fail runs only when the write did not succeed, and its false becomes the result.
    return korv::WholeFileWriter::writeFile(path, QJsonDocument(toJson()).toJson(QJsonDocument::Compact), &reason)
        || fail(error, reason);
}

std::optional<Scenario> Scenario::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QString("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Catches both broken JSON, which gives a null document, and valid JSON with another root such
    // as [1]; for the latter the parser's text reports no error.
    if (!document.isObject()) {
        fail(error, QString("%1: not a JSON object (%2)").arg(path, parseError.errorString()));
        return std::nullopt;
    }
    return fromJson(document.object(), error);
}

} // namespace dronetest
