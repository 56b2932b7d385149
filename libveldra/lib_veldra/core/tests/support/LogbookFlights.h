#pragma once

#include <logbookwire/FlightData.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace korv::coretest {

/// A drone's flight data JSON text as the logbook database stores it: names,
/// a location (46.25, -6.75, 1249.9 m), battery and radiation statistics, an
/// unknown member "notes", and `alerts` alerts. With `withLocation` false the
/// descriptor has no location.
inline QString logbookFlightJson(const QString& descriptorUid, bool withLocation = true, int alerts = 2)
{
    lgbk::FlightData data;
    data.setVersion(kelnetqt::Optional<quint32>(3));
    lgbk::FlightDescriptor& descriptor = data.editDescriptor();
    descriptor.setUid(descriptorUid);
    descriptor.setFlightNumber(17);
    descriptor.setDatetimeUtc(1700000000);
    descriptor.setDuration(312.5f);
    descriptor.editAssetName().setValue(QStringLiteral("Boiler 4 of Plant North"));
    descriptor.editInspectionName().setValue(QStringLiteral("Annual check Jane Doe"));
    descriptor.setFlightName(QStringLiteral("Jane's morning flight"));
    if (withLocation)
        descriptor.editLocation().setValue(lgbk::GeoPosition(46.25, -6.75, 1249.9f));
    data.editStats().editBattery().setValue(lgbk::BatteryStatistics());
    data.editStats().editRadiation().setValue(lgbk::RadiationStatistics(lgbk::StatisticsDistribution(), 1.5f, 20.25f));
    for (int i = 0; i < alerts; ++i) {
        lgbk::Alert alert;
        alert.setStartTime(1000000 + 1000 * i);
        alert.setEndTime(1000500 + 1000 * i);
        data.editAlerts().append(alert);
    }
    QJsonObject object = data.toJson().toObject();
    object.insert(QStringLiteral("notes"), QStringLiteral("not a member of the flight data"));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

/// A flight data JSON text of at least `bytes` bytes: the full list of
/// alerts, then live map file names until the size is reached.
inline QString largeLogbookFlightJson(int bytes)
{
    QJsonObject object = QJsonDocument::fromJson(logbookFlightJson(QStringLiteral("large"), true, 1000).toUtf8()).object();
    QJsonObject files = object.value(QStringLiteral("files")).toObject();
    QJsonArray maps;
    for (int i = 0; i < 32; ++i)
        maps.append(QStringLiteral("/data/flights/2024-05-01/session-0042/live_maps/map-%1-%2.ply")
                        .arg(i)
                        .arg(QString(180, QLatin1Char('x'))));
    files.insert(QStringLiteral("live_maps"), maps);
    files.insert(QStringLiteral("live_trajs"), maps);
    object.insert(QStringLiteral("files"), files);
    QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (text.size() < bytes) {
        object.insert(QStringLiteral("notes"), QString(bytes - text.size(), QLatin1Char('n')));
        text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    return text;
}

} // namespace korv::coretest
