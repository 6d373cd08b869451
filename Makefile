# Entry points for people and CI. `make run` and `make test` do all set-up a
# fresh Debian machine needs (through scripts/install-deps). Each larger job
# lives in a script of its own under scripts/.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# 1: fail instead of skipping when the Windows toolchain or Wine is missing.
REQUIRE_WINDOWS ?= 0
export BUILD JOBS REQUIRE_WINDOWS

.PHONY: all deps build run test test-linux test-windows test-fill test-sanitize fuzz fuzz-ci bench dist clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

run: build
	$(BUILD)/bin/korvo-shell examples/roads.korvo

test-linux: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-windows:
	scripts/test-windows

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
