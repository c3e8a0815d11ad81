/*
 * Runs tasks on a thread pool, wrapping each so that a std::exception ends as a console line
 * instead of leaving the thread's function.
 */
#include "base/background_tasks.h"

#include "base/console.h"
#include "base/failure.h"

namespace qg {

BackgroundTasks::BackgroundTasks() = default;

BackgroundTasks::~BackgroundTasks() { finish(std::chrono::steady_clock::now() + std::chrono::seconds(5)); }

bool BackgroundTasks::start(std::string failureLabel, BackgroundTask task) {
    // The closure owns the label and task and does not capture this, so a task left running past
    // the deadline does not touch this object.
    return pool_.start([label = std::move(failureLabel), task = std::move(task)](std::stop_token stop) {
        try {
            task(stop);
        } catch (const std::exception& e) {
            consoleLine(label + failureText(e));
        }
    });
}

bool BackgroundTasks::finish(std::chrono::steady_clock::time_point deadline) {
    return pool_.finish(deadline);
}

std::size_t BackgroundTasks::running() const { return pool_.running(); }

}  // namespace qg
