// Writes a number of flight folders and a flight database listing them, for
// trying the flight list with many flights: flightgen <folder> <count>.
#include <missionfixtures/FlightGenerator.h>

#include <mission/FlightDatabase.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int count = args.size() == 3 ? args[2].toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: flightgen <folder> <count>\n");
        return 1;
    }
    const QDir root(args[1]);
    korv::FlightDatabase database(root.filePath(QStringLiteral("flights.sqlite")));
    const int written = korv::missionfixtures::generateFlights(root, count, &database);
    std::printf("%d flights in %s\n", written, qPrintable(root.absolutePath()));
    return written == count ? 0 : 2;
}
