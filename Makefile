# Thin wrapper over CMake. `make test` builds and runs every test twice:
# once in a plain build and once under AddressSanitizer and
# UndefinedBehaviorSanitizer. `make demo` runs the example help project.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE      ?= cmake
CTEST      ?= ctest

.PHONY: all build asan test demo package bench fuzz clean

all: build

build:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	$(CMAKE) --build $(BUILD) -j $(JOBS)

asan:
	$(CMAKE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	$(CMAKE) --build $(ASAN_BUILD) -j $(JOBS)

test: build asan
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(CTEST) --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

demo: build
	$(MAKE) -C examples BIN=$(abspath $(BUILD))/bin

bench: build
	bash bench/run.sh $(abspath $(BUILD))

# Runs every fuzz target for FUZZ_SECONDS each (clang and libFuzzer).
FUZZ_SECONDS ?= 40
fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
