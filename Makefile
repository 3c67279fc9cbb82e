# Thin driver over the CMake presets: every target does its own set-up.
.PHONY: run test setup configure build clean

ARGS ?=

PRESET ?= gcc

setup:
	@tools/ensure-packages.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null
	@ln -sf build/$(PRESET)/compile_commands.json compile_commands.json

build: configure
	@cmake --build --preset $(PRESET)

# Harness options and filters go in ARGS, for example: make run ARGS="--list"
run: build
	@build/$(PRESET)/apps/vennastrel-tools/dat2krv $(ARGS)

test: setup
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang
	@cmake --preset gcc >/dev/null
	@cmake --build --preset gcc
	@ctest --preset clang
	@ctest --preset gcc

clean:
	rm -rf build
