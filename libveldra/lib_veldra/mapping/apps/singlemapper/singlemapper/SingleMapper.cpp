/*
 * Looks up a flight's videos and log, prints them with both folders to the debug log and creates
 * the mapper for them, all within the constructor.
 */
#include <singlemapper/SingleMapper.h>

#include <viomapping/IFlightMapper.h>
#include <wsl2/MaplabFlightMapper.h>

#include <tasks/Tasks.h>

#include <QDebug>
#include <QException>

namespace korv {

SingleMapper::SingleMapper(QNetworkAccessManager* network, const QDir& input, const QDir& output, QObject* parent)
    : QObject(parent)
{
    Tasks::registerTypes();

    QStringList videos;
    QString log;
    // Throwing here skips the listing below, so that is printed only for a folder whose files were
    // found.
    if (!IFlightMapper::retrieveFlightFiles(input, videos, log))
        throw QException();

    const QString dashes(41, QLatin1Char('-'));
    qDebug().noquote() << dashes;
    qDebug().noquote().nospace() << "Videos: " << videos.join(QStringLiteral(", "));
    qDebug().noquote().nospace() << "Log: " << log;
    qDebug().noquote().nospace() << "Flight folder: " << input.path();
    qDebug().noquote().nospace() << "Vio folder: " << output.path();
    qDebug().noquote() << dashes;

    // Passing this as the parent ties the mapper's lifetime to this object.
    m_flightMapper = new MaplabFlightMapper(network, videos, log, output, DroneSpecType::Tarvo2, true, this);
}

} // namespace korv
