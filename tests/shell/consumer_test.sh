#!/usr/bin/env bash
# consumer_test.sh BUILD_DIR SOURCE_DIR CXX: installs the build into a fresh
# prefix, then builds and runs a project that finds it with find_package.
set -eu
build=$1 source=$2 compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/dat2krv share/bash-completion/completions/dat2krv share/zsh/site-functions/_dat2krv \
  share/fish/vendor_completions.d/dat2krv.fish share/man/man1/dat2krv.1 \
  include/cli/cli.hpp include/harness/runner.hpp include/vennastrel/error.hpp \
  lib/cmake/vennastrel/vennastrelConfig.cmake; do
  [[ -e "$work/prefix/$file" ]] || { echo "not installed: $file"; exit 1; }
done
"$work/prefix/bin/dat2krv" -q
cmake -S "$source/tests/consumer" -B "$work/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
