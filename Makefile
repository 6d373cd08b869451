# Entry points for people and CI. `make run` and `make test` do all set-up a
# fresh Debian machine needs (through scripts/install-deps).
BUILD ?= build
WINBUILD ?= build-win32
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-linux clean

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

test: test-linux

clean:
	rm -rf $(BUILD) $(WINBUILD)
