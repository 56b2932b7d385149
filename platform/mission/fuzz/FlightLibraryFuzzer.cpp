// libFuzzer target for the rows of the flight library: each record of the
// input (veldrafuzz::records) becomes a row (path, uuid, data) of a library
// made by FlightDatabase, written past it with SQL of any type; a record
// "scheme" followed by a value sets the schema version instead. The library
// is then opened again, which cleans its paths, and listed twice. Every
// listed flight must have a clean absolute path, no path twice, and the two
// listings must agree.

#include <mission/FlightDatabase.h>
#include <robot/FlightDescriptorData.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QDir(veldrafuzz::scratchFolder()).filePath(QStringLiteral("flights.sqlite"));
    QFile::remove(path);
    { korv::FlightDatabase made(path); }

    const QStringList columns{QStringLiteral("path"), QStringLiteral("uuid"), QStringLiteral("data")};
    const int rows = veldrafuzz::fillStore(path, QStringLiteral("flight"), columns, veldrafuzz::records(data, size));

    korv::FlightDatabase library(path);
    const QList<korv::FlightDescriptorData> first = library.listFlights();
    const QList<korv::FlightDescriptorData> second = library.listFlights();
    if (first.size() != second.size() || first.size() > rows)
        std::abort();
    QSet<QString> seen;
    for (int i = 0; i < first.size(); ++i) {
        const QString flight = first.at(i).ekvoFilePath();
        if (flight != second.at(i).ekvoFilePath() || first.at(i).uuid() != second.at(i).uuid())
            std::abort(); // two listings of the same rows differ
        if (QDir::cleanPath(flight) != flight || !QDir::isAbsolutePath(flight) || seen.contains(flight))
            std::abort(); // a path the library should have cleaned or dropped
        seen.insert(flight);
    }
    return 0;
}
