#pragma once

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <functional>
#include <utility>

namespace korv {

/// A task that holds a work function. The function gets the task's own
/// information, through which it reports progress, reads abort requests and
/// records its failure text. Subclasses decide where the function runs and
/// give its value through `result`.
template <typename T>
class FuncTask : public Task
{
public:
    using Function = std::function<T(QSharedPointer<TaskInfo>)>;

    explicit FuncTask(Function function) : Task(nullptr), m_function(std::move(function)) {}

    /// The work function's value once the work has finished.
    virtual T result() = 0;

protected:
    Function m_function;
};

} // namespace korv
