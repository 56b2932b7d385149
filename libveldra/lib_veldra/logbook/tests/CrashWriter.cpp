// Adds flights to a logbook file one after the other and prints the uid of each
// flight whose addFlight returned true, flushed at once, so that a test can kill
// it at any moment and know which flights must be on disk.
//
// Usage: logbook_crash_writer <database file> <uid prefix> <count> <data size>

#include "support/FlightSamples.h"

#include <logbook/FlightLogbookDatabase.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: logbook_crash_writer <database file> <uid prefix> <count> <data size>\n");
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("logbook.database.debug=false"));

    korv::FlightLogbookDatabase db(args.at(1));
    const int count = args.at(3).toInt();
    const int size = args.at(4).toInt();
    for (int i = 0; i < count; ++i) {
        korv::IFlightLogbookDatabase::Flight flight;
        flight.uid = QStringLiteral("%1-%2").arg(args.at(2)).arg(i, 5, 10, QLatin1Char('0'));
        flight.version = i;
        flight.flightData = korv::logbooktest::sampleFlightData(flight.uid, size);
        if (db.addFlight(flight)) {
            std::printf("%s\n", qPrintable(flight.uid));
            std::fflush(stdout);
        }
    }
    return 0;
}
