# Thin driver over the CMake presets: every target does its own set-up.
.PHONY: run test setup configure build clean

PRESET ?= gcc

setup:
	@tools/ensure-packages.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	@echo "nothing to run yet: the self-test executable does not exist so far"

test: setup
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang
	@cmake --preset gcc >/dev/null
	@cmake --build --preset gcc
	@ctest --preset clang
	@ctest --preset gcc

clean:
	rm -rf build
