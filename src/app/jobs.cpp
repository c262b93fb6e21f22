#include "app/jobs.hpp"

#include <utility>

#include "app/docs_binding.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"

namespace borvane::app {

namespace {

// Submits and waits without the interpreter lock: the worker never touches
// Python objects, and other Python threads go on meanwhile.
PyObject* submit_and_wait(const StatePtr& state, queue::Work work) {
  queue::JobResult result = without_gil([&] { return state->queue->submit(std::move(work)); });
  return text_or_error(result);
}

}  // namespace

std::mutex& write_work_mutex() {
  static std::mutex mutex;
  return mutex;
}

PyObject* run_job(const StatePtr& state, queue::Work work) {
  return submit_and_wait(state, [state, work = std::move(work)]() -> queue::JobResult {
    std::lock_guard lock(write_work_mutex());
    auto docs_lock = lock_bound_docs(*state);
    if (!docs_lock) return std::move(docs_lock).error();
    return work();
  });
}

PyObject* run_binding_job(const StatePtr& state, queue::Work work) {
  return submit_and_wait(state, [work = std::move(work)]() {
    std::lock_guard lock(write_work_mutex());
    return work();
  });
}

}  // namespace borvane::app
