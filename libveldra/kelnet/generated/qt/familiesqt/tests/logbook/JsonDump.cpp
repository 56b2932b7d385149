// Prints flight data JSON texts as the logbook filter writes them (read with
// FlightData::fromJson, written back compact), one "name text" line each,
// for json_text.py to read with Python's json module.

#include "LogbookSamples.h"

#include <logbookwire/FlightData.h>

#include <QJsonDocument>

#include <cstdio>
#include <limits>

using namespace logbooktest;

namespace {

void print(const char* name, const QByteArray& text)
{
    std::printf("%s %s\n", name, text.constData());
}

} // namespace

int main()
{
    print("empty", rewritten("{}"));
    print("alerts_1200", rewritten(compact(filledObject("FlightData", 1200))));
    print("numbers", rewritten(R"({"version":-1,"alerts":[{"start_time":1718012345678901,"end_time":9007199254740993}],)"
                               R"("descriptor":{"session_count":3000000000,"flight_count":2.5,"duration":2,)"
                               R"("location":{"latitude":46.5219,"longitude":-0.1,"altitude":123.4}}})"));
    print("unknown_members", rewritten(R"({"extra":{"a":1},"stats":{"foo":2,"battery":{"bar":3,"max_power":7.25}}})"));
    print("text", rewritten(R"({"descriptor":{"flight_name":"Cuve \"n\u00b02\" \u00e9t\u00e9\n","uid":"\u0001"}})"));

    lgbk::FlightData notFinite;
    notFinite.editDescriptor().setLocation(kelnetqt::Optional<lgbk::GeoPosition>(
        lgbk::GeoPosition(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0f)));
    print("not_finite", compact(notFinite.toJson().toObject()));

    print("full", compact(fullFlightData(20).toJson().toObject()));
    return 0;
}
