# Two commands matter on a fresh machine: `make play` and `make test`.
# SAN=1 builds with address and undefined-behaviour sanitizers (in build-san/).

SAN ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SAN),1)
BUILD ?= build-san
CMAKE_FLAGS += -DVEXLINGS_SAN=ON -DVEXLINGS_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
else
BUILD ?= build
endif
PLAY_ARGS ?=
WINDOW_ARGS ?=
HEADLESS ?= 0

.PHONY: deps configure build test play bench reliability fuzz format format-check clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Opens the game in a window when a display is there, else plays headless (HEADLESS=1 forces that).
play: build
	@if [ "$(HEADLESS)" != "1" ] && ./$(BUILD)/vexlings -q window --probe 2>/dev/null; then \
	  ./$(BUILD)/vexlings window $(WINDOW_ARGS); \
	else \
	  [ "$(HEADLESS)" = "1" ] || echo "No display: playing headless (make play HEADLESS=1 does this on purpose)."; \
	  ./$(BUILD)/vexlings play $(PLAY_ARGS); \
	fi

bench: build
	@./$(BUILD)/vexlings_bench $(BENCH_ARGS)

# The game's data directory under kills, concurrent writers, damaged stores, full disks and damaged
# content (see scripts/reliability); RELIABILITY_ARGS=--quick for the short version make test runs.
RELIABILITY_ARGS ?=
reliability: build
	@scripts/reliability --binary $(BUILD)/vexlings $(RELIABILITY_ARGS)

# libFuzzer targets, built with clang in build-fuzz/, each run briefly.
FUZZ_SECONDS ?= 20
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DVEXLINGS_FUZZ=ON -DVEXLINGS_TESTS=OFF -DVEXLINGS_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/*; do \
	  corpus=fuzz/corpus/$$(basename $$f); mkdir -p build-fuzz/corpus/$$(basename $$f); \
	  echo "fuzzing $$f for $(FUZZ_SECONDS)s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 build-fuzz/corpus/$$(basename $$f) $$( [ -d $$corpus ] && echo $$corpus ) || exit 1; \
	done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-san build-fuzz
