# The two commands of the README are `make demo` and `make test`.
SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= 2
PYTHON_BIN = $(shell scripts/pick-python.sh)

.PHONY: all deps build test test-cpp test-py demo bench clean check-sanitizers fuzz

all: build

deps:
	@scripts/install-deps.sh

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=$(PYTHON_BIN) >/dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: deps
	@$(MAKE) --no-print-directory build
	@$(MAKE) --no-print-directory test-cpp test-py

test-cpp:
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

test-py:
	PYTHONPATH=python $(PYTHON_BIN) -m pytest -q tests/py

# Serves the example workspace until Ctrl-C; DEMO_ONCE=1 only prints the report.
demo: deps
	@$(MAKE) --no-print-directory build >/dev/null
	DEMO_ONCE="$(DEMO_ONCE)" PYTHONPATH=python $(PYTHON_BIN) examples/demo.py

# The dumped models the layout peers draw too (NAME:elk: that peer only).
PEER_MODELS ?= team-200 team-1000 landscape-300 large-600 team-2000:elk
bench: deps
	cmake -S . -B $(BUILD_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DBORVANE_BENCH=ON -DBORVANE_TESTS=OFF -DPython3_EXECUTABLE=$(PYTHON_BIN) >/dev/null
	cmake --build $(BUILD_DIR)-bench -j$(JOBS) --target core_bench nested_report uml_report
	$(BUILD_DIR)-bench/core_bench
	: > $(BUILD_DIR)-bench/nested_report.txt
	set -o pipefail; for profile in generated team landscape large; do $(BUILD_DIR)-bench/nested_report --profile $$profile --dump $(BUILD_DIR)-bench | tee -a $(BUILD_DIR)-bench/nested_report.txt || exit 1; done
	$(PYTHON_BIN) bench/scene_quality.py $(foreach p,generated-50 generated-200 generated-1000 generated-2000 team-200 team-1000 team-2000 landscape-300 large-600,$(BUILD_DIR)-bench/$(p).json)
	@if [ ! -d bench/peers/node_modules ] && command -v npm >/dev/null; then (cd bench/peers && npm ci --no-audit --no-fund --loglevel=error) || echo "npm ci in bench/peers failed: the elk peer is skipped"; fi
	$(PYTHON_BIN) bench/peers/compare.py --dump $(BUILD_DIR)-bench --times $(BUILD_DIR)-bench/nested_report.txt $(PEER_MODELS)
	$(BUILD_DIR)-bench/uml_report --dump $(BUILD_DIR)-bench
	$(PYTHON_BIN) bench/scene_quality.py $(BUILD_DIR)-bench/uml-50.json $(BUILD_DIR)-bench/uml-100.json $(BUILD_DIR)-bench/uml-800.json $(BUILD_DIR)-bench/uml-1600.json
	@if [ -f bench/bench.py ]; then $(MAKE) --no-print-directory build && PYTHONPATH=python $(PYTHON_BIN) bench/bench.py; fi

# Every suite under ASan+UBSan, the threaded ones under TSan (builds into
# build-asan and build-tsan; SAN="asan" or SAN="tsan" runs one of them).
check-sanitizers: deps
	JOBS=$(JOBS) PYTHON_BIN=$(PYTHON_BIN) scripts/check-sanitizers.sh

# Each libFuzzer target for FUZZ_SECONDS (default 60) from the seed corpus
# in tests/fuzz/corpus (built with clang into build-fuzz).
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh fuzz
	JOBS=$(JOBS) PYTHON_BIN=$(PYTHON_BIN) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench build-asan build-tsan build-fuzz python/borvane_c4/_native*.so python/borvane_c4/wasm
