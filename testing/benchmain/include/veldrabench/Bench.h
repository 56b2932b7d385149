#pragma once
// Helpers for the Google Benchmark programs (target veldra_benchsupport, linked
// by every program veldra_add_benchmark makes; the mains end in
// runBenchmarks).

#include <QString>

namespace veldrabench {

/// Turns off the libraries' debug and info messages (their progress lines),
/// which would otherwise be timed and flood the report. Warnings stay.
/// QT_LOGGING_RULES still overrides this.
void quietLogging();

/// Lets Qt Quick choose its render loop and animation driver, as the
/// programs run for their users (threaded where the OpenGL driver allows
/// it), whatever the environment asks: the display script the tests run on
/// asks for the GUI thread's loop and the simple driver, for the tests, and
/// under that loop the GUI thread draws every frame itself. For a benchmark
/// that times a window; call it before the application object exists.
void usersRenderLoop();

/// The path of a large file a benchmark writes and leaves for others to read:
/// <name> in $VELDRA_BENCH_DIR, or in the temporary folder when that is not
/// set. At the end of the run the program lists every such file that exists,
/// with its size, so nothing large is left behind unsaid.
QString largeFile(const QString& name);

/// The body of a benchmark program's main(), once its application object
/// exists: quiet logging, then the benchmarks the arguments select. Answers
/// the exit code: 1 when an argument is not Google Benchmark's, or when a
/// benchmark stopped with an error (`State::SkipWithError`: it could not
/// measure what it names), each such error then named on standard error.
int runBenchmarks(int argc, char** argv);

} // namespace veldrabench
