# Thin driver over the CMake presets: every target does its own set-up.
.PHONY: run test bench budgets fuzz setup configure build clean

PRESET ?= gcc
ARGS ?=
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 600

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

# Builds with clang++ (plain, ASan+UBSan with the fuzz targets, TSan) and g++,
# then runs every suite; g++ last, so that the output ends with its summary.
test: setup
	@for preset in clang asan tsan gcc; do \
	  cmake --preset $$preset -DVENNASTREL_FUZZ_SECONDS=20 >/dev/null && \
	    cmake --build --preset $$preset || exit 1; \
	done
	@ctest --preset clang
	@ctest --preset asan
	@ctest --preset tsan
	@ctest --preset gcc

bench: PRESET = gcc
bench: build
	@build/gcc/bench/dat2krv_bench

budgets: PRESET = gcc
budgets: build
	@tools/budgets.sh build/gcc

fuzz: setup
	@cmake --preset asan -DVENNASTREL_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan -L fuzz --timeout $$(($(FUZZ_SECONDS) + 120))

clean:
	rm -rf build
