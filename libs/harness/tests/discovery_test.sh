#!/usr/bin/env bash
# discovery_test.sh TEST_DIR SAMPLE: the cases of SAMPLE, registered in
# TEST_DIR by harness_discover_tests with the prefix "discovery: " and the
# label harness_discovery, are CTest tests of their own under their exact
# names; each runs its case alone, and the ignored one is disabled.
set -u
source "$(dirname "$0")/../../../tests/shell/check.sh"
tests_dir=$1 sample=$2

# CTest is pointed at TEST_DIR from a folder of its own, so that its log
# does not replace the one of the run this test is part of.
printf 'subdirs("%s")\n' "$tests_dir" >"$scratch/CTestTestfile.cmake"
capture ctest --test-dir "$scratch" -N --show-only=json-v1 -L '^harness_discovery$'
expect "ctest lists the tests" "$status" 0
tests=$out
expect "one test a case, named by the prefix and the case" \
  "$(jq -r '.tests[].name' <<<"$tests")" \
  "$("$sample" --list | sed 's/^/discovery: /')"
expect "only the ignored case is disabled" \
  "$(jq -r '.tests[] | select(any(.properties[]; .name == "DISABLED" and .value)) | .name' \
    <<<"$tests")" "discovery: discovery::ignored"

# Each test's command, run as CTest runs it, selects its case and nothing else.
count=$(jq '.tests | length' <<<"$tests")
for ((i = 0; i < count; i++)); do
  name=$(jq -r ".tests[$i].name" <<<"$tests")
  mapfile -d '' -t command < <(jq -j ".tests[$i].command[] | (., \"\\u0000\")" <<<"$tests")
  capture "${command[@]}"
  expect_contains "$name: runs its case alone (the ignored one with --include-ignored)" \
    "$status|$out" "1 passed, 0 failed, 0 ignored, $((count - 1)) filtered out"
  expect_contains "$name: the case of its name" "$out" "ok      ${name#discovery: }"
done

# A test whose case is no longer there fails rather than passing with nothing run.
mapfile -d '' -t command < <(jq -j '.tests[0].command[] | (., "\u0000")' <<<"$tests")
command[${#command[@]}-1]="discovery::gone since the list was made"
capture "${command[@]}"
expect "a test that selects no case fails" "$status" 101
expect_contains "and says so" "$err" "error: no case was selected, names"
finish
