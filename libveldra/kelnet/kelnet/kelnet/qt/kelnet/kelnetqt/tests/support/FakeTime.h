#pragma once

#include <kelutilsqt/FakeTimerEngine.h>
#include <kelutilsqt/TimerEngine.h>

namespace kelnettest {

// Installs a fresh fake timer engine, which the engine holder owns from then
// on; objects made afterwards get timers that move only with its time. Make
// it before the objects whose timers it must drive, and destroy those objects
// before the next engine is installed.
inline kelnetqt::FakeTimerEngine* installFakeTimerEngine()
{
    auto* engine = new kelnetqt::FakeTimerEngine;
    kelnetqt::TimerEngine::setTimerEngine(engine);
    return engine;
}

} // namespace kelnettest
