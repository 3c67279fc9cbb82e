#!/usr/bin/env bash
# consumer_test.sh BUILD_DIR SOURCE_DIR CXX: installs the build into a fresh
# prefix, checks what the tree holds, then builds and runs a project that
# finds it with find_package.
set -eu
source "$(dirname "$0")/check.sh"
build=$1 source=$2 compiler=$3
work=$scratch
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in libexec/vennastrel/dat2krv share/vennastrel/dat2krv/dat2krv.bash \
  share/vennastrel/dat2krv/_dat2krv share/vennastrel/dat2krv/dat2krv.fish \
  share/vennastrel/dat2krv/dat2krv.1 include/vennastrel/cli/cli.hpp include/vennastrel/harness/runner.hpp \
  include/vennastrel/error.hpp include/vennastrel/dat2krv_front.hpp \
  lib/cmake/vennastrel/vennastrelConfig.cmake; do
  expect "installed: $file" "$([[ -e "$prefix/$file" ]] && echo yes)" yes
done
# The tree installs no command named dat2krv, so nothing may describe one
# where shells and man look.
for place in bin share/man share/bash-completion share/zsh share/fish; do
  expect "nothing in $place" "$(ls -A "$prefix/$place" 2>/dev/null)" ""
done

capture "$prefix/libexec/vennastrel/dat2krv" -q
expect "the installed self-tests pass" "$status" 0

cmake -S "$source/tests/consumer" -B "$work/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$prefix" \
  -DPRINT_OPTIONS_SOURCE="$source/apps/vennastrel-tools/examples/print_options.cpp" >/dev/null
cmake --build "$work/consumer" >/dev/null
capture "$work/consumer/consumer"
expect "the consumer's case passes" "$status" 0
capture "$work/consumer/print_options" in.dat out.krv
expect "the engine entry built outside converts a line" "$status|$out" \
  '0|Dat2KrvOptions { inputs: [DatInputSpec { path: "in.dat", namespace: None }], output: "out.krv", boot_landblock: 43444, profile: Full }'
finish
