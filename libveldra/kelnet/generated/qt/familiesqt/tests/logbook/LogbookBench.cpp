// The flight data JSON as the logbook filter handles it, and the decoding of
// a Flight message, each beside its anchor in the same run:
// - FlightData fromJson + toJson + compact write of a text with 1,000 alerts
//   and every statistics record (about 97 KB with the sample values),
//   beside QJsonDocument parsing and compact writing of the same text;
// - receiveMessage of a Flight message holding 60 KB of such JSON (as many
//   alerts as fit, since the message carries at most 65,535 bytes), beside
//   QString::fromUtf8 of the same bytes.

#include "../FamilyChecks/DecodeBench.h"
#include "LogbookSamples.h"

#include <logbookwire/LogbookFamily.h>

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray textWith(int alerts)
{
    return logbooktest::compact(logbooktest::fullFlightData(alerts).toJson().toObject());
}

// Every record filled, 1,000 alerts.
const QByteArray& flightText()
{
    static const QByteArray text = textWith(1000);
    return text;
}

// Every record filled and as many alerts as keep the text within 60 KB.
const QByteArray& messageText()
{
    static const QByteArray text = [] {
        const int perAlert = (textWith(100).size() - textWith(0).size()) / 100;
        int alerts = (60 * 1024 - textWith(0).size()) / perAlert;
        while (textWith(alerts).size() > 60 * 1024)
            --alerts;
        return textWith(alerts);
    }();
    return text;
}

void FlightDataRewrite(benchmark::State& state)
{
    const QByteArray& text = flightText();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        lgbk::FlightData data;
        data.fromJson(document.object());
        QByteArray written = QJsonDocument(data.toJson().toObject()).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
    state.counters["text_bytes"] = double(text.size());
}

void JsonDocumentRewrite(benchmark::State& state)
{
    const QByteArray& text = flightText();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        QByteArray written = document.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

QByteArray flightPayload()
{
    return lgbk::Flight(lgbk::FlightUid(QString("2024-06-10T08:15:00Z-0042")), 3, QString::fromUtf8(messageText()))
        .toBinary(nullptr);
}

void FlightDecode(benchmark::State& state)
{
    familybench::decode<lgbk::LogbookFamily>(state, lgbk::LogbookFamily::FlightId, flightPayload(),
                                             &lgbk::LogbookFamily::flightReceived);
    state.counters["text_bytes"] = double(messageText().size());
}

void FromUtf8(benchmark::State& state)
{
    const QByteArray& text = messageText();
    for (auto _ : state) {
        QString decoded = QString::fromUtf8(text);
        benchmark::DoNotOptimize(decoded.constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

} // namespace

BENCHMARK(FlightDataRewrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonDocumentRewrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlightDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(FromUtf8)->Unit(benchmark::kMicrosecond);
