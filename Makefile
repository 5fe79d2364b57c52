# The two commands of the set-up are `make run` and `make test`; everything else is for developers.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench test-sanitize test-long screenshots fuzz clean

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
	JOBS=$(JOBS) tools/run-tests $(BUILD) -LE long

# BENCH_ARGS go to every program, e.g. BENCH_ARGS=--benchmark_filter=Mesh.
bench: build
	tools/run-benchmarks $(BUILD) $(BENCH_ARGS)

# Every test, the window tests and the play-throughs of the real binary included, under the
# address, leak and undefined-behaviour checks. Each report goes to a file of its own (the games
# that the tests start write there too, whether or not a test reads their exit status), and
# any report fails the run. The leak suppressions name only the window libraries and the GL
# driver (tools/lsan.supp), which this build never unloads (tools/sanitize). The checked build
# runs several times slower: the soak's ten simulated minutes per mission and the two tests that
# time the game (its frames, its answer to a quit signal) are left to `make test`, and so are the
# missions' win counts: the unoptimised build rounds a little differently, a battle is chaotic,
# and its winner over five seeds is a figure of the optimised game (their flights' other checks
# still run here).
# The leak check at the end of each process reads every thread's dynamic thread-local blocks
# (those of the libraries loaded after start: the GL driver's), which glibc takes from malloc.
# When one starts 16 bytes into a page, this runtime takes the 16 bytes before it for the header
# an older glibc put there, reads the allocator's own chunk header instead and dies scanning from
# near address zero ("Tracer caught signal 11"), after the test has passed: at random, wherever
# the driver's allocations put a block. intercept_tls_get_addr=0 stops it recording the blocks;
# each is still reached, as the heap chunk it is, from the thread's table of them
# (tests/sanitize).
SANITIZER_REPORTS = $(CURDIR)/$(SANITIZE_BUILD)/sanitizer-reports
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	rm -rf $(SANITIZER_REPORTS) && mkdir -p $(SANITIZER_REPORTS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:log_path=$(SANITIZER_REPORTS)/asan \
	  UBSAN_OPTIONS=print_stacktrace=1:log_path=$(SANITIZER_REPORTS)/ubsan \
	  JOBS=$(JOBS) tools/run-tests $(SANITIZE_BUILD) -LE 'long|soak' -E 'GameFrames|AnsweringSigterm|MissionWon'; \
	  status=$$?; \
	  for report in $(SANITIZER_REPORTS)/*; do [ -f "$$report" ] || continue; \
	    echo "== $$report"; cat "$$report"; status=1; done; \
	  exit $$status

# The long flights through the real binary (ten minutes each, each on a private display of its
# own, all at once); kept out of `make test`.
LONG_JOBS ?= 5
test-long: build
	JOBS=$(LONG_JOBS) tools/run-tests $(BUILD) -L long

# The README's pictures, taken again by their window test from the game itself.
screenshots: build
	tools/run-tests $(BUILD) -R '^Screenshots\.'
	mkdir -p docs
	cp $(BUILD)/run/screenshot_flight.png docs/mission_flight.png
	cp $(BUILD)/run/screenshot_briefing.png docs/briefing.png

# Each fuzz target runs for FUZZ_SECONDS; crashes are kept under $(FUZZ_BUILD)/artifacts.
# The fuzzing compiler is installed only for this target.
fuzz:
	@tools/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMORA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
