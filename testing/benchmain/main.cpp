// The main() shared by the benchmarks: a QCoreApplication exists for the whole
// run, and the libraries' progress messages are off (see veldrabench/Bench.h).

#include <veldrabench/Bench.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    veldrabench::quietLogging();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
