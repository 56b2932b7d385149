// The main() shared by the benchmarks: a QCoreApplication exists for the whole
// run, and the libraries' progress messages are off (see veldrabench/Bench.h).

#include <veldrabench/Bench.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return veldrabench::runBenchmarks(argc, argv);
}
