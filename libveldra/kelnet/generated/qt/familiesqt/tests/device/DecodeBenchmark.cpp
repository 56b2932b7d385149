// Decoding the largest ultrasonic-thickness payloads through the family's
// receiveMessage (record read, signal emitted with the record), beside the
// record's own fromBinary and a memcpy of the same bytes as the floor.

#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <utmwire/AScanPacket.h>
#include <utmwire/MeasurementData.h>
#include <utmwire/UltrasonicThicknessFamily.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

QByteArray fullAScanPacket()
{
    ut::AScanPacket packet(123456, 4096, 7, 21, {});
    for (int i = 0; i < 200; ++i)
        packet.editData().append(quint8(i * 13));
    return packet.toBinary(nullptr);
}

QByteArray fullMeasurement()
{
    ut::MeasurementData data;
    data.editThickness().editThickness() = {10.5f, 10.6f, 10.4f};
    for (int i = 0; i < 3; ++i) {
        data.editPeaks().append(ut::Peak(quint16(100 * i), 80));
        data.editUsedSettings().editGates().append(ut::Gate(quint16(50 * i), 20, 40, 1));
    }
    data.editUsedSettings().setVelocity(5920.f);
    data.editProbeStatus().setFlags(0x08);
    data.editMeasurementStatus().setFlags(0x0A);
    return data.toBinary(nullptr);
}

QByteArray payloadOf(quint8 messageId)
{
    return messageId == ut::UltrasonicThicknessFamily::AScanPacketId ? fullAScanPacket() : fullMeasurement();
}

// receiveMessage of one message id, with a receiver on its signal (as the
// application has) that keeps nothing.
void decode(benchmark::State& state)
{
    const quint8 messageId = quint8(state.range(0));
    const kelnetqt::Message message(kelnetqt::Identifier(ut::UltrasonicThicknessFamily::Id, messageId),
                                    payloadOf(messageId));
    const kelnetqt::Header header;
    ut::UltrasonicThicknessFamily family;
    quint64 received = 0;
    QObject::connect(&family, &kelnetqt::FamilyDispatcher::messageReceived,
                     [&received](kelnetqt::Serializable*) { ++received; });

    for (auto _ : state)
        family.receiveMessage(message, header);

    if (received != quint64(state.iterations()))
        state.SkipWithError("messages not decoded");
    state.SetBytesProcessed(qint64(state.iterations()) * message.content().size());
    state.SetLabel(QByteArray::number(message.content().size()).append(" bytes").toStdString());
}

// The record's own fromBinary on the same bytes: the share of decoding that is
// reading, without the family's dispatch and signals.
void read(benchmark::State& state)
{
    const quint8 messageId = quint8(state.range(0));
    const QByteArray payload = payloadOf(messageId);
    for (auto _ : state) {
        if (messageId == ut::UltrasonicThicknessFamily::AScanPacketId) {
            ut::AScanPacket packet;
            benchmark::DoNotOptimize(packet.fromBinary(payload, nullptr));
        } else {
            ut::MeasurementData data;
            benchmark::DoNotOptimize(data.fromBinary(payload, nullptr));
        }
    }
    state.SetBytesProcessed(qint64(state.iterations()) * payload.size());
}

// memcpy of the same payload into a buffer.
void copy(benchmark::State& state)
{
    const QByteArray payload = payloadOf(quint8(state.range(0)));
    std::vector<char> target(std::size_t(payload.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), payload.constData(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * payload.size());
    state.SetLabel(QByteArray::number(payload.size()).append(" bytes").toStdString());
}

} // namespace

BENCHMARK(decode)->ArgName("message")->Arg(ut::UltrasonicThicknessFamily::AScanPacketId)
    ->Arg(ut::UltrasonicThicknessFamily::MeasurementDataId);
BENCHMARK(read)->ArgName("message")->Arg(ut::UltrasonicThicknessFamily::AScanPacketId)
    ->Arg(ut::UltrasonicThicknessFamily::MeasurementDataId);
BENCHMARK(copy)->ArgName("message")->Arg(ut::UltrasonicThicknessFamily::AScanPacketId)
    ->Arg(ut::UltrasonicThicknessFamily::MeasurementDataId);
