# Thin driver over the CMake presets: every target does its own set-up.
.PHONY: help run test test-under-load bench budgets fuzz setup configure build clean
.DEFAULT_GOAL := help

PRESET ?= gcc
ARGS ?=
# Seconds each fuzz target runs under `make fuzz`; `make test` always runs them for 20.
FUZZ_SECONDS ?= 600
# The suites `make test` builds and runs, g++ last so that the output ends with its summary.
# gcc-release and clang-debug are built only: the other build types, whose
# warnings and assertions differ.
SUITES ?= clang clang-debug gcc-release asan tsan gcc

help:
	@echo 'make run      build with g++ and run the self-test executable (harness options in ARGS="...")'
	@echo 'make test     build with clang++, clang++ under ASan+UBSan and TSan, and g++; run every suite;'
	@echo '             build g++ in Release and clang++ in Debug besides'
	@echo 'make test-under-load'
	@echo '             make test while busy loops keep every processor busy'
	@echo 'make bench    Google Benchmark: time and heap allocations per iteration; the harness run times;'
	@echo '             the instructions of a Tab in the completion scripts'
	@echo 'make budgets  instruction counts under callgrind against their budgets'
	@echo 'make fuzz     the fuzz targets for FUZZ_SECONDS each (default 600)'
	@echo 'make clean    remove build/'

# Each target installs what it needs: building and running need no shell or
# manual-page tool, which only the tests use.
setup:
	@tools/ensure-packages.sh $(if $(filter clang% asan tsan,$(PRESET)),--clang,--build)

configure: setup
	@cmake --preset $(PRESET) >/dev/null
	@ln -sf build/$(PRESET)/compile_commands.json compile_commands.json

# The build's own output goes to standard error, so that standard output holds
# only what the program prints (`make run ARGS="--format json"` is JSON).
build: configure
	@cmake --build --preset $(PRESET) >&2

run: build
	@build/$(PRESET)/apps/vennastrel-tools/dat2krv $(ARGS)

# Every suite is built and run even when an earlier one fails; the end names
# each one that failed.
test:
	@tools/ensure-packages.sh --test
	@tools/test-suites.sh $(SUITES)

test-under-load:
	@tools/ensure-packages.sh --test
	@tools/under-load.sh tools/test-suites.sh $(SUITES)

bench: PRESET = gcc
bench: build
	@build/gcc/bench/dat2krv_bench
	@tools/harness-bench.sh build/gcc
	@tools/completion-bench.sh build/gcc

budgets: PRESET = gcc
budgets: build
	@tools/budgets.sh build/gcc

fuzz:
	@tools/ensure-packages.sh --clang
	@cmake --preset asan -DVENNASTREL_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build --preset asan >&2
	@ctest --preset asan -L fuzz --timeout $$(($(FUZZ_SECONDS) + 120))

clean:
	rm -rf build
