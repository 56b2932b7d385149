// The main() of benchmarks that paint or load images: a QGuiApplication (on
// the offscreen platform unless one is chosen) exists for the whole run, and
// the libraries' progress messages are off (see veldrabench/Bench.h).

#include <veldrabench/Bench.h>

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return veldrabench::runBenchmarks(argc, argv);
}
