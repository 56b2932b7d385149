#pragma once

#include <QLoggingCategory>

#include <functional>

class QApplication;

namespace lumerisdesk {

Q_DECLARE_LOGGING_CATEGORY(lcDesk)

/// What a caller may change in the program's run: tests run the whole body
/// in their own process with an event loop of their own.
struct RunOptions
{
    /// Runs the event loop and answers its exit code; by default
    /// `QApplication::exec`. An exception it throws takes the program's
    /// exception road (logged "EXCEPTION:", ordered shut-down, code 1).
    std::function<int(QApplication&)> eventLoop;
    /// Called once the application is made, before anything else of the
    /// run: a test sets up what watches the run (the windows it shows).
    std::function<void(QApplication&)> applicationMade;
};

/// The body of the program's `main`: process set-up, the back end built in
/// order, the views, the event loop and the ordered shut-down. Answers the
/// exit code: the event loop's, or 1 after an escaped exception or when the
/// main view does not load.
int run(int& argc, char** argv, const RunOptions& options = {});

} // namespace lumerisdesk
