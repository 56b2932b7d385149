// The robot model against plain Qt lists holding the same data, in one run:
// copying a one-hour flight, and appending a one-hour IMU series.
//
// One hour: 1.8 M IMU samples (500 Hz), attitude and position at 100 Hz
// (360 k each), ten minutes of 160 x 120 thermal frames at 9 Hz (5400).

#include <robot/Robot.h>

#include <benchmark/benchmark.h>

#include <QList>

#include <memory>

using namespace korv;

namespace {

constexpr int kImuSamples = 1800000;
constexpr int kPoseSamples = 360000;
constexpr int kThermalFrames = 5400;

Imu imuAt(int i)
{
    return Imu(Time(i * 2000.0, usec, true), QVector3D(i * 1e-3f, 0.5f, -0.25f), QVector3D(0.1f, 0.2f, 9.81f));
}

// The same flight as plain lists.
struct PlainFlight
{
    QList<Imu> imu;
    QList<Attitude> attitude;
    QList<Position> position;
    QList<VideoFrame> thermal;
};

struct Flight
{
    std::unique_ptr<Robot> robot;
    PlainFlight plain;
};

const Flight& oneHour()
{
    static const Flight flight = [] {
        Flight f;
        f.robot = std::make_unique<Robot>();
        Robot& robot = *f.robot;
        for (int i = 0; i < kImuSamples; ++i) {
            const Imu sample = imuAt(i);
            robot.editCameraImu()->append(sample);
            f.plain.imu.append(sample);
        }
        for (int i = 0; i < kPoseSamples; ++i) {
            const Time t(i * 10.0, msec, true);
            const Attitude attitude(t, Angle(i * 1e-3, deg, true), Angle(1, deg, true), Angle(2, deg, true));
            const Position position(t, QVector3D(i * 1e-2f, 1, 2), QQuaternion(1, 0, 0, 0));
            robot.editState()->editAttitude()->append(attitude);
            robot.editPosition()->append(position);
            f.plain.attitude.append(attitude);
            f.plain.position.append(position);
        }
        for (int i = 0; i < kThermalFrames; ++i) {
            QImage image(160, 120, QImage::Format_RGB16);
            image.fill(i);
            const VideoFrame frame(Time(i / 9.0, sec, true), quint32(i), image);
            robot.editThermalFrames()->append(frame);
            f.plain.thermal.append(frame);
        }
        robot.updateCameraPositionSource();
        return f;
    }();
    return flight;
}

// Robot::copy of the one-hour model.
void BM_RobotCopy(benchmark::State& state)
{
    const Robot& source = *oneHour().robot;
    for (auto _ : state) {
        std::unique_ptr<Robot> copy(source.copy());
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_RobotCopy)->Unit(benchmark::kMicrosecond);

// The same data copied as plain lists.
void BM_PlainListsCopy(benchmark::State& state)
{
    const PlainFlight& source = oneHour().plain;
    for (auto _ : state) {
        PlainFlight copy = source;
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_PlainListsCopy)->Unit(benchmark::kMicrosecond);

// Robot::copy, then one sample appended to each copied series, so every
// series leaves the shared storage (the copy's full cost, paid on the first
// write).
void BM_RobotCopyThenWrite(benchmark::State& state)
{
    const Robot& source = *oneHour().robot;
    for (auto _ : state) {
        std::unique_ptr<Robot> copy(source.copy());
        copy->editCameraImu()->append(Imu());
        copy->editState()->editAttitude()->append(Attitude());
        copy->editPosition()->append(Position());
        copy->editThermalFrames()->append(VideoFrame());
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_RobotCopyThenWrite)->Unit(benchmark::kMillisecond);

void BM_PlainListsCopyThenWrite(benchmark::State& state)
{
    const PlainFlight& source = oneHour().plain;
    for (auto _ : state) {
        PlainFlight copy = source;
        copy.imu.append(Imu());
        copy.attitude.append(Attitude());
        copy.position.append(Position());
        copy.thermal.append(VideoFrame());
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_PlainListsCopyThenWrite)->Unit(benchmark::kMillisecond);

// 1.8 M IMU samples appended to the model's series.
void BM_RobotAppendImu(benchmark::State& state)
{
    for (auto _ : state) {
        Robot robot;
        TimeVector<Imu>* series = robot.editCameraImu();
        for (int i = 0; i < kImuSamples; ++i)
            series->append(imuAt(i));
        benchmark::DoNotOptimize(series);
    }
    state.SetItemsProcessed(state.iterations() * kImuSamples);
}
BENCHMARK(BM_RobotAppendImu)->Unit(benchmark::kMillisecond);

// The same samples appended to a plain list.
void BM_PlainListAppendImu(benchmark::State& state)
{
    for (auto _ : state) {
        QList<Imu> list;
        for (int i = 0; i < kImuSamples; ++i)
            list.append(imuAt(i));
        benchmark::DoNotOptimize(&list);
    }
    state.SetItemsProcessed(state.iterations() * kImuSamples);
}
BENCHMARK(BM_PlainListAppendImu)->Unit(benchmark::kMillisecond);

} // namespace
