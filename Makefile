# The two commands of the set-up are `make run` and `make test`; everything else is for developers.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench test-sanitize fuzz clean

deps:
	@tools/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	cd $(BUILD)/run && ./zelmora

test: build
	JOBS=$(JOBS) tools/run-tests $(BUILD)

# BENCH_ARGS go to every program, e.g. BENCH_ARGS=--benchmark_filter=Mesh.
bench: build
	tools/run-benchmarks $(BUILD) $(BENCH_ARGS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ASAN_OPTIONS=detect_leaks=1 JOBS=$(JOBS) \
	  tools/run-tests $(SANITIZE_BUILD) -LE window
	# The Mesa driver is unloaded before the leak check runs, so its few allocations cannot be
	# told apart by name: window programs run without the leak check.
	ASAN_OPTIONS=detect_leaks=0 JOBS=$(JOBS) tools/run-tests $(SANITIZE_BUILD) -L window

# Each fuzz target runs for FUZZ_SECONDS; crashes are kept under $(FUZZ_BUILD)/artifacts.
# The fuzzing compiler is installed only for this target.
fuzz:
	@tools/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMORA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
