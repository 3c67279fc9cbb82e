#!/usr/bin/env bash
# reports_test.sh SAMPLE: the machine-readable reports of a sample registry,
# read by the tools that consume them.
set -u
source "$(dirname "$0")/../../../tests/shell/check.sh"
sample=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# TAP, through Perl's TAP harness. The Test::Harness that Debian ships (3.44)
# predates TAP 14 and refuses its version line, though it reads everything the
# report holds; it is given the same report marked as version 13.
"$sample" --format tap --test-threads 1 >"$work/report.tap"
expect "tap: failing run exits 101" "$?" 101
as_tap13() { sed '1s/^TAP version 14$/TAP version 13/' "$@"; }
as_tap13 "$work/report.tap" >"$work/report13.tap"
prove_out=$(prove --exec cat "$work/report13.tap" 2>&1)
expect "prove: the run failed" "$?" 1
expect_contains "prove: counts the failures" "$prove_out" "Failed 3/6 subtests"
expect_contains "prove: counts the skipped and the passed cases" "$prove_out" \
  "less 1 skipped subtest: 2 okay"
expect "prove: no parse errors" "$(grep -c 'Parse errors' <<<"$prove_out")" 0
expect_contains "tap: version line" "$(head -1 "$work/report.tap")" "TAP version 14"
expect_contains "tap: YAML block with the location" "$(cat "$work/report.tap")" \
  $'  message: "assertion `left == right` failed\\n  left: 2\\n right: 1"\n  at:\n    file: "libs/harness/tests/sample_main.cpp"'
"$sample" --format tap passes fails_as_expected is_ignored | as_tap13 >"$work/passing.tap"
prove --exec cat "$work/passing.tap" >/dev/null 2>&1
expect "prove: a passing run passes" "$?" 0

# JUnit XML, through xmllint.
junit=$work/report.xml
"$sample" --junit "$junit" >/dev/null
expect "junit: failing run exits 101" "$?" 101
xmllint --noout "$junit"
expect "junit: well-formed" "$?" 0
q() { xmllint --xpath "$1" "$junit" 2>/dev/null; }
expect "junit: tests" "$(q 'string(/testsuites/testsuite/@tests)')" 6
expect "junit: failures" "$(q 'string(/testsuites/testsuite/@failures)')" 2
expect "junit: errors" "$(q 'string(/testsuites/testsuite/@errors)')" 1
expect "junit: skipped" "$(q 'string(/testsuites/testsuite/@skipped)')" 1
expect "junit: totals on testsuites" "$(q 'string(/testsuites/@tests)')" 6
expect "junit: a time" "$(q 'boolean(/testsuites/testsuite/@time)')" true
expect "junit: one testcase a case" "$(q 'count(//testcase)')" 6
expect "junit: classname" "$(q 'string(//testcase[@name="passes"]/@classname)')" samples
expect "junit: file" "$(q 'string(//testcase[@name="passes"]/@file)')" libs/harness/tests/sample_main.cpp
expect "junit: line" "$(q 'string(//testcase[@name="passes"]/@line)')" "$(grep -n 'HARNESS_CASE(passes)' "$(dirname "$0")/sample_main.cpp" | cut -d: -f1)"
expect "junit: testcase time" "$(q 'boolean(//testcase[@name="passes"]/@time)')" true
expect "junit: failure message" "$(q 'string(//testcase[@name="fails_a_check"]/failure/@message)')" \
  $'assertion `left == right` failed\n  left: 2\n right: 1'
expect "junit: failure text has the location" \
  "$(q 'contains(//testcase[@name="fails_a_check"]/failure, "at libs/harness/tests/sample_main.cpp:")')" true
expect "junit: markup kept, control character dropped" \
  "$(q 'string(//testcase[@name="fails_with_markup"]/failure/@message)')" \
  $'a <b> & "c" \'d\' e\nsecond line'
expect "junit: error for an exception" "$(q 'string(//testcase[@name="throws"]/error/@message)')" \
  'the case ended with an exception: disk <full> & "gone"'
expect "junit: skipped element" "$(q 'string(//testcase[@name="is_ignored"]/skipped/@message)')" \
  'needs <network> & "time"'
expect "junit: expected failure passes" "$(q 'count(//testcase[@name="fails_as_expected"]/*)')" 0
"$sample" --junit /nonexistent/dir/report.xml passes >/dev/null 2>"$work/err"
expect "junit: unwritable path is a harness error" "$?" 101
expect_contains "junit: said on standard error" "$(cat "$work/err")" "could not write the JUnit report"

# JSON lines, through Python's json module.
"$sample" --format json >"$work/report.json"
python3 - "$work/report.json" <<'PY' >"$work/json.out" 2>&1
import json, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert events[0] == {"event": "run_started", "count": 6, "threads": events[0]["threads"]}, events[0]
started = [e["name"] for e in events if e["event"] == "case_started"]
finished = {e["name"]: e for e in events if e["event"] == "case_finished"}
assert len(started) == 5, started  # the ignored case is not started
assert finished["samples::passes"]["outcome"] == "passed"
assert finished["samples::passes"]["message"] is None
assert finished["samples::fails_with_markup"]["message"] == "a <b> & \"c\" 'd'\x01 e\nsecond line"
assert finished["samples::is_ignored"]["outcome"] == "ignored"
assert all(isinstance(e["seconds"], float) for e in finished.values())
last = events[-1]
assert last["event"] == "run_finished", last
assert (last["passed"], last["failed"], last["ignored"], last["filtered_out"]) == (2, 3, 1, 0), last
print("json ok")
PY
expect "json: parsed and counted" "$(cat "$work/json.out")" "json ok"
finish
