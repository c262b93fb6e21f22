#pragma once
// Submitting write jobs. Every job of every application state, and the
// direct binding that init runs, holds one process-wide lock while it works:
// a queue that is still draining after init replaced its state must never
// interleave its file writes with those of the new state. Across processes,
// each job also holds the lock file of the bound docs directory.
#include <Python.h>

#include <mutex>

#include "app/state_slot.hpp"
#include "queue/write_queue.hpp"

namespace borvane::app {

// The lock every piece of write work holds while it runs.
std::mutex& write_work_mutex();

// Runs `work` on the state's write queue under the write-work lock and the
// bound docs directory's lock file, and waits for it with the interpreter
// lock released; returns its text as a str, or raises ValueError.
PyObject* run_job(const StatePtr& state, queue::Work work);

// The same for the binding job, which locks the directory it binds itself
// (it may not be the one bound so far).
PyObject* run_binding_job(const StatePtr& state, queue::Work work);

}  // namespace borvane::app
