#pragma once

// Google Benchmark bodies shared by the family benchmarks (header only; a
// benchmark includes it as "../FamilyChecks/DecodeBench.h"): decoding one
// message through a family's receiveMessage, and a memcpy of the same payload
// bytes as the anchor to report beside it.

#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <QByteArray>
#include <QObject>

#include <benchmark/benchmark.h>

#include <cstring>

namespace familybench {

// receiveMessage of one message (decode, typed signal with one connected
// receiver that keeps nothing, messageReceived), in messages and bytes per second.
template <typename Family, typename Signal>
void decode(benchmark::State& state, quint8 messageId, const QByteArray& payload, Signal signal)
{
    Family family(nullptr);
    qint64 received = 0;
    QObject::connect(&family, signal, [&received](const auto&...) { ++received; });
    const kelnetqt::Message message(kelnetqt::Identifier(Family::Id, messageId), payload);
    const kelnetqt::Header header;
    for (auto _ : state)
        family.receiveMessage(message, header);
    if (received != qint64(state.iterations()))
        state.SkipWithError("a message did not decode");
    state.SetItemsProcessed(qint64(state.iterations()));
    state.SetBytesProcessed(qint64(state.iterations()) * payload.size());
}

// A memcpy of the payload's bytes into a buffer of the same size.
inline void copy(benchmark::State& state, const QByteArray& payload)
{
    QByteArray target(payload.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), payload.constData(), size_t(payload.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(qint64(state.iterations()));
    state.SetBytesProcessed(qint64(state.iterations()) * payload.size());
}

} // namespace familybench
