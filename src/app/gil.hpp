#pragma once
// Running pure C++ work with the interpreter lock released, so that other
// Python threads (a threaded web server's request handlers, say) run while
// this one binds, renders, lays out or waits for the write worker.
//
// The work must not touch any Python object, nor raise a Python exception:
// arguments are converted before, and results turned into Python objects
// after, with the lock held. A C++ exception escaping the work is carried
// out after the lock has been taken back, so guard_ffi can turn it into
// PanicException as usual.
#include <Python.h>

#include <utility>

namespace borvane::app {

template <class Work>
auto without_gil(Work&& work) -> decltype(work()) {
  PyThreadState* saved = PyEval_SaveThread();
  try {
    auto result = std::forward<Work>(work)();
    PyEval_RestoreThread(saved);
    return result;
  } catch (...) {
    PyEval_RestoreThread(saved);
    throw;
  }
}

}  // namespace borvane::app
