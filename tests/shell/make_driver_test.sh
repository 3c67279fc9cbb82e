#!/usr/bin/env bash
# make_driver_test.sh SOURCE_DIR: the test driver runs every suite whatever
# fails first and names each failure; a fresh configure has nothing to warn about.
set -u
source "$(dirname "$0")/check.sh"
source=$1

capture "$source/tools/test-suites.sh" no-such-preset another-missing-one
expect "a failing suite does not stop the next: status 1" "$status" 1
expect_contains "every failed suite is named" "$err" \
  "error: 2 of 2 suites failed: no-such-preset (build), another-missing-one (build)"

# make test builds every build type at least once: each preset's own, and
# Release and Debug, whose optimiser and assertions find what it does not.
suites=$(make -C "$source" --no-print-directory -n test | sed -n 's|^tools/test-suites.sh ||p')
types=$(for preset in $suites; do
  cmake -S "$source" --preset "$preset" -N | sed -n 's/^ *CMAKE_BUILD_TYPE="\(.*\)"$/\1/p'
done | sort -u | tr '\n' ' ')
expect "make test builds Debug, Release and the presets' own type" "$types" \
  "Debug RelWithDebInfo Release "

# Each target installs what it needs: building and running need none of the
# shells and manual-page tools that only the tests drive.
test_only='^(zsh|fish|mandoc|groff)$'
capture make -C "$source" --no-print-directory -n run
expect_contains "make run installs the build's packages" "$out" "tools/ensure-packages.sh --build"
expect "the build's packages hold no tool of the tests'" \
  "$("$source/tools/ensure-packages.sh" --list --build | grep -cE "$test_only")" 0
capture make -C "$source" --no-print-directory -n test
expect_contains "make test installs the tests' packages" "$out" "tools/ensure-packages.sh --test"
expect "the tests' packages hold the shells and the manual-page tools" \
  "$("$source/tools/ensure-packages.sh" --list --test | grep -cE "$test_only")" 4

capture cmake -S "$source" --preset gcc -B "$scratch/configure"
expect "fresh configure succeeds" "$status" 0
expect "fresh configure warns of nothing" "$(grep -c 'CMake Warning' <<<"$out$err")" 0
finish
