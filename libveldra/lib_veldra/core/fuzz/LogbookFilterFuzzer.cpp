// libFuzzer target for the filter that makes a drone's flight data fit to
// leave the machine: every input is filtered as flight data JSON (the filter
// is compiled in, so the fuzz tree need not build the whole application
// core). The answer is empty or JSON that never holds the names and the
// radiation figures the filter removes, and filtering it again keeps them
// out.

#include <core/FlightLogbookFilter.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QJsonDocument>
#include <QJsonObject>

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
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString filtered = korv::FlightLogbookFilter::filterFlight(input);
    if (filtered.isEmpty())
        return 0;
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(filtered.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError)
        std::abort(); // the filter wrote something that is not JSON
    const QJsonObject descriptor = object.value(QStringLiteral("descriptor")).toObject();
    if (descriptor.contains(QStringLiteral("asset_name")) || descriptor.contains(QStringLiteral("inspection_name"))
        || !descriptor.value(QStringLiteral("flight_name")).toString().isEmpty()
        || object.value(QStringLiteral("stats")).toObject().contains(QStringLiteral("radiation")))
        std::abort(); // identifying data left in
    if (korv::FlightLogbookFilter::filterFlight(filtered).isEmpty())
        std::abort(); // its own answer no longer reads as flight data
    return 0;
}
