# The two commands of the README: make run, make test.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# make run: Ampora's road (inprocess, or appservice: without the custom
# capability), its theme (light, dark) and a high-contrast scheme's name.
AMPORA_ROAD ?=
AMPORA_THEME ?=
AMPORA_CONTRAST ?=

.PHONY: all setup configure build build-asan test run bench fuzz clean

all: build

setup:
	@./scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The sanitizer tree catches reads past buffers, races on freed memory and leaks.
build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DNORVIK_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build build-asan
	@echo "== tests (plain build) =="
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@echo "== each test program whole, as one process, in shuffled order =="
	@find $(BUILD) -name '*_tests' -type f -perm -u+x | sort | xargs -P $(JOBS) -I{} sh -c \
	  'cd "$$(dirname {})" && name="$$(basename {})" && \
	   timeout 600 "./$$name" --gtest_shuffle --gtest_brief=1 >"$$name.whole.log" 2>&1 || \
	   { echo "FAILED as one process: {} (see {}.whole.log)"; tail -n 40 "$$name.whole.log"; exit 1; }'
	@echo "== tests (AddressSanitizer and UndefinedBehaviorSanitizer) =="
	@UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

run: build
	@AMPORA_ROAD="$(AMPORA_ROAD)" AMPORA_THEME="$(AMPORA_THEME)" AMPORA_CONTRAST="$(AMPORA_CONTRAST)" ./scripts/run $(BUILD)

bench: setup
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORVIK_BENCHMARKS=ON >/dev/null
	@cmake --build $(BUILD)-bench --target benchmarks -j $(JOBS)
	@for b in $(BUILD)-bench/benchmarks/*_bench; do [ -x "$$b" ] && "$$b"; done; true

# Every fuzz target under clang's libFuzzer for FUZZ_SECONDS each, in parallel.
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DNORVIK_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run $(FUZZ_BUILD)

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(BUILD)-bench $(FUZZ_BUILD)
