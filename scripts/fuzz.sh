#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for
# FUZZ_SECONDS (make fuzz). The seed corpus in tests/fuzz/corpus/<target> is
# copied into build-fuzz first, so new inputs the fuzzer keeps never touch
# the repository. A failing input is left as build-fuzz/crash-*; add it to
# tests/fuzz/regressions/<target>/ with the fix, where GoogleTest replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
PYTHON_BIN=${PYTHON_BIN:-$(scripts/pick-python.sh)}
TARGETS=(json_records toml_records mermaid_labels)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DPython3_EXECUTABLE="$PYTHON_BIN" \
  -DBORVANE_TESTS=OFF -DBORVANE_FUZZ=ON -DBORVANE_MODULE_DIR="$PWD/build-fuzz/python" \
  -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz -j"$JOBS" --target "${TARGETS[@]/#/fuzz_}"

for target in "${TARGETS[@]}"; do
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  cp tests/fuzz/corpus/"$target"/* "$work"/
  echo "== fuzz_$target for ${FUZZ_SECONDS}s"
  log=build-fuzz/fuzz_$target.log
  status=0
  (cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 ./tests/fuzz/fuzz_"$target" -max_total_time="$FUZZ_SECONDS" \
    -max_len=8192 -timeout=10 -print_final_stats=1 "corpus/$target") >"$log" 2>&1 || status=$?
  grep -E "^(Done [0-9]+ runs|stat::number_of_executed_units|stat::new_units_added)" "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$log"
    echo "fuzz_$target found a failing input (kept as build-fuzz/crash-*, leak-* or timeout-*)"
    exit 1
  fi
done
echo "fuzzing: no failures"
