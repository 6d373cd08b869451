# Entry points for people and CI. `make run` and `make test` do all set-up a
# fresh Debian machine needs (through scripts/install-deps). Each larger job
# lives in a script of its own under scripts/.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# 1: fail instead of skipping when the Windows toolchain or Wine is missing.
REQUIRE_WINDOWS ?= 0
# 1: `make test` leaves the Windows half out (and does not install its tools).
SKIP_WINDOWS ?= 0
export BUILD JOBS REQUIRE_WINDOWS SKIP_WINDOWS
DEPS_FLAGS ?=

.PHONY: all deps build run test test-linux test-windows test-fill test-sanitize fuzz fuzz-ci bench dist clean

all: build

deps:
	@scripts/install-deps $(DEPS_FLAGS)

# The "default" preset of CMakePresets.json defines the build; BUILD only
# moves it.
$(BUILD)/CMakeCache.txt:
	cmake --preset default -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# Only what it runs: the module and the shell.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target korvo korvo-shell -- --no-print-directory
	$(BUILD)/bin/korvo-shell --echo examples/roads.korvo

test-linux: DEPS_FLAGS += --test
test-linux: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

test-windows:
ifeq ($(SKIP_WINDOWS),1)
	@echo "Windows tests SKIPPED (SKIP_WINDOWS=1): only the Linux tests ran."
else
	scripts/test-windows
endif

# The test tools, and for the Windows half the cross compiler and Wine
# (unless SKIP_WINDOWS=1), are installed up front with the rest; `make build`
# and `make run` install only what building and running need.
test: DEPS_FLAGS += --test $(if $(filter 1,$(SKIP_WINDOWS)),,--windows)
test: test-linux test-windows

# Fills the 32-bit DLL under Wine until memory is gone (a few minutes).
test-fill:
	scripts/test-fill

test-sanitize:
	scripts/test-sanitize

fuzz:
	scripts/run-fuzz

fuzz-ci:
	FUZZ_SECONDS=120 scripts/run-fuzz

bench:
	scripts/run-bench

dist:
	scripts/make-dist

clean:
	rm -rf $(BUILD) build-*
