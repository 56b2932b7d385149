/*
 * Builds filled logbook records by walking the family's own definition text instead of listing
 * fields by hand. A Filler, created on first use and shared by later calls, parses that text once
 * and indexes its records by name. Filling a record turns each field name into its JSON key and
 * picks a value by the field's type, going down into nested records and lists. The resulting
 * object is returned as it is or read into a FlightData, and the remaining helpers turn such
 * objects into compact text and back.
 */
#include "LogbookSamples.h"

#include <logbookwire/LogbookFamily.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>

namespace logbooktest {

namespace {

QString snakeCase(const QString& name)
{
    // The family's key rule: a word starts at a capital after a lower-case
    // letter or digit, and at a digit after a letter; runs of capitals are
    // one word.
    QString key;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const QChar previous = i > 0 ? name[i - 1] : QChar();
        // "maxSsd2Level" becomes "max_ssd_2_level": S follows a lower-case letter, 2 a letter and
        // L a digit. In "GPSFix" no capital follows a lower-case letter or a digit, so the key is
        // "gpsfix". For the first character, previous is a null QChar, which is neither letter nor
        // digit, so no key starts with an underscore.
        const bool wordStart = (c.isUpper() && (previous.isLower() || previous.isDigit()))
                               || (c.isDigit() && previous.isLetter());
        if (wordStart)
            key += '_';
        key += c.toLower();
    }
    return key;
}

class Filler
{
public:
    Filler()
    {
        const QJsonObject definition = QJsonDocument::fromJson(lgbk::LogbookFamily().definition().toUtf8()).object();
        for (const QJsonValue& record : definition.value("structs").toArray())
            m_structs.insert(record.toObject().value("name").toString(), record.toObject());
    }

    // A name that is not in the definition finds no fields and gives an empty object, without any
    // error.
    QJsonObject object(const QString& name, int alerts) const
    {
        QJsonObject object;
        for (const QJsonValue& field : m_structs.value(name).value("fields").toArray()) {
            const QJsonObject description = field.toObject();
            const QString fieldName = description.value("name").toString();
            if (name == "FlightData" && fieldName == "alerts")
                object.insert("alerts", alertList(alerts));
            else
                object.insert(snakeCase(fieldName), value(description, fieldName));
        }
        return object;
    }

private:
    // Types alternate and levels repeat every four alerts, so neighbours differ. Alert 5 is a
    // BatteryLow at Caution level, from 5000000 to 5250000.
    QJsonArray alertList(int count) const
    {
        static const char* const levels[] = {"Information", "Caution", "Warning", "Critical"};
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject({{"type", i % 2 ? "BatteryLow" : "StorageSpaceSsdLow"},
                                     {"level", levels[i % 4]},
                                     {"start_time", qint64(1000000) * i},
                                     {"end_time", qint64(1000000) * i + 250000}}));
        return list;
    }

    // Calls itself for list elements and object() for nested records, so it ends only if no record
    // in the definition contains itself.
    QJsonValue value(const QJsonObject& field, const QString& name) const
    {
        const QString type = field.value("type").toString();
        if (type == "bool")
            return true;
        if (type == "int8")
            return -5;
        if (type == "uint8")
            return 200;
        if (type == "int16")
            return -1234;
        if (type == "uint16")
            return 54321;
        if (type == "int32")
            return -123456;
        // Kept below 2147483647, because the records read a larger JSON number as 0.
        if (type == "uint32")
            return 3000000;
        // Below 2 to the power 53, so the number stays exact even where JSON holds it as a double.
        if (type == "int64")
            return qint64(1700000000123456);
        if (type == "uint64")
            return qint64(123456789012);
        if (type == "float")
            return 1.5;
        if (type == "double")
            return 46.5219;
        // Cut to the field's capacity so that the text also survives the binary form whole.
        // Without a maxSize, toInt gives 0 and the text is empty.
        if (type == "string")
            return QString(name + "-value").left(field.value("maxSize").toInt());
        if (type == "enum")
            return field.value("enum").toString() == "ResolutionMode" ? "Fhd" : "Caution";
        if (type == "struct") {
            if (field.value("family").toString() == "Math")
                return QJsonObject({{"w", 0.5}, {"x", 0.25}, {"y", -0.5}, {"z", 0.75}});
            return object(field.value("struct").toString(), 3);
        }
        if (type == "vector") {
            const QJsonValue element = value(field.value("field").toObject(), name);
            QJsonArray list;
            // Lists of numbers get six elements and other lists three, each a copy of the same
            // element.
            for (int i = 0, count = element.isDouble() ? 6 : 3; i < count; ++i)
                list.append(element);
            return list;
        }
        // Reached for a type not handled above. Null makes an optional field absent, so a new type
        // in the definition needs a case here to be filled.
        return QJsonValue();
    }

    QMap<QString, QJsonObject> m_structs;
};

} // namespace

QJsonObject filledObject(const QString& name, int alerts)
{
    static const Filler filler;
    return filler.object(name, alerts);
}

lgbk::FlightData fullFlightData(int alerts)
{
    lgbk::FlightData data;
    data.fromJson(filledObject("FlightData", alerts));
    return data;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray rewritten(const QByteArray& text)
{
    lgbk::FlightData data;
    // Text that does not parse gives an empty object, so the result is then the text of a default
    // record.
    data.fromJson(QJsonDocument::fromJson(text).object());
    return compact(data.toJson().toObject());
}

} // namespace logbooktest
