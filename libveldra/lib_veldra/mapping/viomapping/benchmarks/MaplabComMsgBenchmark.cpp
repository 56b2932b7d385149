// Reading a TrackingComplete message with 10 000 sub-maps, beside Qt's JSON
// parse of the same text (the anchor: the reader's own share is the rest).

#include <viomapping/MaplabComMsg.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Builds the message as compact JSON. Map i lies in the folder tracking_map_i, and its trajectory
// and point cloud paths start with that folder.
QString trackingComplete(int maps)
{
    QJsonArray list;
    for (int i = 0; i < maps; ++i) {
        const QString folder = QStringLiteral("tracking_map_%1").arg(i);
        list.append(QJsonObject{{QStringLiteral("traj"), folder + QStringLiteral("/trajectory.csv")},
                                {QStringLiteral("pc"), folder + QStringLiteral("/pointcloud.ply")},
                                {QStringLiteral("map"), folder}});
    }
    const QJsonObject message{
        {QStringLiteral("version"), QStringLiteral("1.0.0")},
        {QStringLiteral("cmd"), QStringLiteral("TrackingComplete")},
        {QStringLiteral("args"), QJsonObject{{QStringLiteral("tracking_map_no"), 3},
                                             {QStringLiteral("tracking_sub_maps"), list}}},
    };
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

const QString& text()
{
    // Built once and shared, so both benchmarks parse identical text. The check on the number of
    // maps below expects the same 10000.
    static const QString t = trackingComplete(10000);
    return t;
}

void BM_ParseIncomingTrackingComplete(benchmark::State& state)
{
    korv::MaplabComMsg msg(false);
    qsizetype maps = 0;
    // The lambda is called directly while the message is being parsed, so maps holds the new count
    // when parseIncomingMessage returns and no event loop is needed.
    QObject::connect(&msg, &korv::MaplabComMsg::trackingComplete,
                     [&maps](ushort, const QList<korv::VioMapFiles>& list) { maps = list.size(); });
    for (auto _ : state) {
        const bool ok = msg.parseIncomingMessage(text());
        benchmark::DoNotOptimize(ok);
    }
    // A reader that turned the message down would look very fast; the count left by the signal
    // shows that the list was really read.
    if (maps != 10000)
        state.SkipWithError("the reader did not give 10 000 maps");
    // size() counts UTF-16 units, which equals the number of UTF-8 bytes here because the text is
    // pure ASCII.
    state.SetBytesProcessed(int64_t(state.iterations()) * text().size());
}
BENCHMARK(BM_ParseIncomingTrackingComplete)->Unit(benchmark::kMillisecond);

void BM_QJsonDocumentFromJson(benchmark::State& state)
{
    for (auto _ : state) {
        // The same conversion to UTF-8 that the reader makes.
        const QJsonDocument document = QJsonDocument::fromJson(text().toUtf8());
        // Keeps the parse from being optimised away. The document is destroyed inside the loop, so
        // freeing it is part of the measured time.
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text().size());
}
BENCHMARK(BM_QJsonDocumentFromJson)->Unit(benchmark::kMillisecond);

} // namespace
