/*
 * Runs the benchmarks inside a GUI application without a display.
 */
#include <veldrabench/Bench.h>

#include <QGuiApplication>


int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return veldrabench::runBenchmarks(argc, argv);
}
