// Benchmarks of the voxel filters.
//
//   scenedata_filter_benchmarks [--write-pcd=<file>] [benchmark options]
//
// --write-pcd writes the 10 M points of the spatial benchmark as a binary PCD
// file (fields x y z) first, so that PCL's pcl_voxel_grid can be timed on the
// same points (with -leaf 0.128,0.128,0.128, the grid of exponent 7).

#include "LiteralSpatioTemporalFilter.h"

#include <scenedata/PointCloudFilter.h>
#include <tasks/TaskInfo.h>
#include <veldrabench/Bench.h>

#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>

using korv::ColoredDataPoint;
using korv::PointCloudFilter;
using korv::TaskInfo;
using korv::Time;
using korv::TimeVector;
using korv::TrajectoryPoint;

namespace {

constexpr int Exponent = 7; // 128 mm voxels

/// 10 M points spread over a 50 m x 50 m x 10 m box: about 12 M voxels, of
/// which a little over half end up occupied.
const QList<ColoredDataPoint>& tenMillionPoints()
{
    static const QList<ColoredDataPoint> points = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> xy(-25.0f, 25.0f);
        std::uniform_real_distribution<float> z(0.0f, 10.0f);
        QList<ColoredDataPoint> result;
        result.reserve(10000000);
        for (int i = 0; i < 10000000; ++i)
            result.append(ColoredDataPoint(QVector3D(xy(rng), xy(rng), z(rng)), Qt::white, 0.0f,
                                           Time(0.0, korv::sec, true)));
        return result;
    }();
    return points;
}

bool writePcd(const QString& path, const QList<ColoredDataPoint>& points)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = "VERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH "
        + QByteArray::number(points.size()) + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS "
        + QByteArray::number(points.size()) + "\nDATA binary\n";
    QByteArray data(points.size() * 12, Qt::Uninitialized);
    char* out = data.data();
    for (const ColoredDataPoint& p : points) {
        const float xyz[3] = {p.v().x(), p.v().y(), p.v().z()};
        std::memcpy(out, xyz, sizeof xyz);
        out += sizeof xyz;
    }
    return file.write(header) == header.size() && file.write(data) == data.size();
}

void FilterSpatially10M(benchmark::State& state)
{
    const QList<ColoredDataPoint>& points = tenMillionPoints();
    qsizetype kept = 0;
    for (auto _ : state) {
        QSharedPointer<TaskInfo> info(new TaskInfo);
        kept = PointCloudFilter::filterSpatially(points, info, Exponent).size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["points"] = double(points.size());
    state.counters["kept"] = double(kept);
}
BENCHMARK(FilterSpatially10M)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A sensor flying a 10 000-sample loop over 1000 s, and `count` points
/// recorded 2 to 20 m around it, 100 points per recording time.
struct SensorScene
{
    TimeVector<TrajectoryPoint> trajectory;
    QList<ColoredDataPoint> points;
};

SensorScene sensorScene(int count)
{
    SensorScene scene;
    for (int i = 0; i < 10000; ++i) {
        const double t = i * 0.1;
        const float angle = float(t) * 0.01f;
        scene.trajectory.append(TrajectoryPoint(Time(t, korv::sec, true),
                                                QVector3D(30.0f * std::cos(angle), 30.0f * std::sin(angle), 5.0f),
                                                QQuaternion(), float(i)));
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> distance(2.0f, 20.0f);
    std::normal_distribution<float> direction(0.0f, 1.0f);
    scene.points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double t = (i / 100) * 0.1;
        const float angle = float(t) * 0.01f;
        const QVector3D sensor(30.0f * std::cos(angle), 30.0f * std::sin(angle), 5.0f);
        const QVector3D u = QVector3D(direction(rng), direction(rng), direction(rng)).normalized();
        scene.points.append(ColoredDataPoint(sensor + distance(rng) * u, Qt::white, 0.0f, Time(t, korv::sec, true)));
    }
    return scene;
}

void FilterSpatioTemporally(benchmark::State& state)
{
    const SensorScene scene = sensorScene(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        QSharedPointer<TaskInfo> info(new TaskInfo);
        kept = PointCloudFilter::filterSpatioTemporally(scene.points, info, Exponent, false, scene.trajectory).size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["points"] = double(scene.points.size());
    state.counters["kept"] = double(kept);
}

/// The anchor: the algorithm written literally (the reference of the
/// differential test), on the same scene.
void LiteralSpatioTemporally(benchmark::State& state)
{
    const SensorScene scene = sensorScene(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const auto& voxel : scenetest::literal::filterSpatioTemporally(scene.points, Exponent, false,
                                                                           scene.trajectory))
            kept += voxel.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["points"] = double(scene.points.size());
    state.counters["kept"] = double(kept);
}
BENCHMARK(FilterSpatioTemporally)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
// Side by side with the literal algorithm, on a scene the literal one handles in memory.
BENCHMARK(FilterSpatioTemporally)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LiteralSpatioTemporally)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const char* writeOption = "--write-pcd=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], writeOption, std::strlen(writeOption)) == 0) {
            const QString path = QString::fromLocal8Bit(argv[i] + std::strlen(writeOption));
            if (!writePcd(path, tenMillionPoints())) {
                std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
                return 1;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return veldrabench::runBenchmarks(argc, argv);
}
