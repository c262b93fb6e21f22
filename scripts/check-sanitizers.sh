#!/usr/bin/env bash
# Runs the test suites under the sanitizers (make check-sanitizers):
#  - AddressSanitizer + UndefinedBehaviorSanitizer: every GoogleTest and every
#    pytest suite (the browser tests excepted: they drive Chromium, which
#    cannot run with the ASan runtime preloaded);
#  - ThreadSanitizer: the queue, store, service and lock tests, and the
#    Python tests that call in from many threads or processes.
# Each build has its own directory (build-asan, build-tsan) and its own copy
# of the Python package, so the ordinary build is never touched.
# Any finding stops the run with a non-zero exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
PYTHON_BIN=${PYTHON_BIN:-$(scripts/pick-python.sh)}
SAN=${SAN:-"asan tsan"}

# configure_and_build DIR FLAGS: a Debug build (assertions on) at -O1.
configure_and_build() {
  local dir=$1 flags=$2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DPython3_EXECUTABLE="$PYTHON_BIN" \
    -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" \
    -DBORVANE_MODULE_DIR="$PWD/$dir/python/borvane_c4" >/dev/null
  cmake --build "$dir" -j"$JOBS"
  # The package's Python files beside the instrumented module.
  cp python/borvane_c4/*.py python/borvane_c4/py.typed "$dir/python/borvane_c4/"
}

# run_pytest DIR RUNTIME ARGS...: pytest against DIR's module, with the
# sanitizer runtime preloaded into the (uninstrumented) interpreter. The C++
# runtime is preloaded too: the interpreter does not link it, and the
# sanitizer must find its exception entry points at start-up.
run_pytest() {
  local dir=$1 runtime=$2
  shift 2
  LD_PRELOAD="$(g++ -print-file-name="$runtime") $(g++ -print-file-name=libstdc++.so.6)" PYTHONPATH="$dir/python" \
    "$PYTHON_BIN" -m pytest -q -p no:cacheprovider "$@"
}

if [[ " $SAN " == *" asan "* ]]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  configure_and_build build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --output-on-failure -j"$JOBS")
  # The interpreter keeps objects alive until exit by design: no leak check.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 run_pytest build-asan libasan.so tests/py \
    --ignore=tests/py/test_browser.py
  unset UBSAN_OPTIONS
fi

if [[ " $SAN " == *" tsan "* ]]; then
  echo "== ThreadSanitizer"
  configure_and_build build-tsan "-fsanitize=thread"
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  (cd build-tsan && ctest --output-on-failure -j"$JOBS" -R 'WriteQueue|ModelStore|AdrService|FlowService|DocsLock')
  run_pytest build-tsan libtsan.so tests/py/test_concurrency.py tests/py/test_thread_storm.py \
    tests/py/test_two_processes.py
fi
echo "sanitizers: no findings"
