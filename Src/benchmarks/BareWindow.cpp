// The anchor of the start-up benchmark: a program that links Qt only and
// whose bare QQmlApplicationEngine loads an empty window; it prints
// "libraries-at-main <count>" (the shared libraries mapped as main starts),
// "first-frame <CLOCK_MONOTONIC nanoseconds>" once the window has drawn its
// first frame and "render-thread <1|0>" (whether that frame was drawn on a
// render thread of its own), and ends.
#include "FirstFrame.h"
#include "MappedLibraries.h"

#include <QApplication>
#include <QQmlApplicationEngine>

#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("libraries-at-main %d\n", startupbench::mappedLibraries());
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Window\nWindow { visible: true; width: 1600; height: 900 }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    bool renderThread = false;
    const qint64 at = startupbench::waitForFirstFrame(
        [window] { return window; }, [](QQuickWindow* shown) { return shown->isExposed(); }, &renderThread);
    if (at < 0)
        return 1;
    std::printf("first-frame %lld\n", static_cast<long long>(at));
    std::printf("render-thread %d\n", int(renderThread));
    return 0;
}
