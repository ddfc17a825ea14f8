# Thin wrapper over CMake. `make test` builds and runs every test twice:
# once in a plain build and once under AddressSanitizer and
# UndefinedBehaviorSanitizer. `make demo` builds the three programs alone and
# runs the example help project. `make install` and `make package` install
# or package the programs from the plain (release) build.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE      ?= cmake
CTEST      ?= ctest

# Where `make install` puts the programs, and where `make uninstall` takes
# them away from: $(DESTDIR)$(PREFIX)/bin and so on.
PREFIX     ?= /usr/local
DESTDIR    ?=

PROGRAMS   := scrivel quillet tallier
# Everything `make install` puts under $(PREFIX), as packaging/packaging.cmake
# installs it; `make uninstall` removes exactly these files.
INSTALLED  := $(PROGRAMS:%=bin/%) \
              $(PROGRAMS:%=share/man/man1/%.1.gz) \
              $(PROGRAMS:%=share/bash-completion/completions/%) \
              share/doc/velmark-tools/copyright \
              share/doc/velmark-tools/changelog.gz

CONFIGURE   = $(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

.PHONY: all build asan test demo release install uninstall package bench fuzz clean

all: build

build:
	$(CONFIGURE)
	$(CMAKE) --build $(BUILD) -j $(JOBS)

asan:
	$(CMAKE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	$(CMAKE) --build $(ASAN_BUILD) -j $(JOBS)

# The missing packages are named before anything is built, rather than
# failing deep inside a test.
test:
	bash scripts/check-deps.sh test
	$(MAKE) build asan
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(CTEST) --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The three programs only: no test, fuzz or benchmark program, and no need
# for GoogleTest.
demo:
	bash scripts/check-deps.sh demo
	$(CONFIGURE)
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	$(MAKE) -C examples BIN=$(abspath $(BUILD))/bin

# What install and package take: the programs and the installed documents.
release:
	$(CONFIGURE)
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) velmark_docs

install: release
	DESTDIR='$(DESTDIR)' $(CMAKE) --install $(BUILD) --prefix '$(PREFIX)' --strip

# The package's own folder goes with everything in it (such as a file an
# older release installed there); folders that other packages share, such
# as bin/ and share/man/man1/, stay.
uninstall:
	rm -f $(addprefix '$(DESTDIR)$(PREFIX)'/,$(INSTALLED))
	rm -rf '$(DESTDIR)$(PREFIX)/share/doc/velmark-tools'

package: release
	cd $(BUILD) && cpack -G DEB

bench: build
	bash bench/run.sh $(abspath $(BUILD))

# Runs every fuzz target for FUZZ_SECONDS each (clang and libFuzzer).
FUZZ_SECONDS ?= 40
fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
