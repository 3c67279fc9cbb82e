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

capture cmake -S "$source" --preset gcc -B "$scratch/configure"
expect "fresh configure succeeds" "$status" 0
expect "fresh configure warns of nothing" "$(grep -c 'CMake Warning' <<<"$out$err")" 0
finish
