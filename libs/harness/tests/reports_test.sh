#!/usr/bin/env bash
# reports_test.sh SAMPLE: the reports of a sample registry, read by the tools
# that consume them, and the process around them: its streams, its limits
# and its signals.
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
expect_contains "prove: counts the failures" "$prove_out" "Failed 4/9 subtests"
expect_contains "prove: counts the skipped and the passed cases" "$prove_out" \
  "less 2 skipped subtests: 3 okay"
expect "prove: no parse errors" "$(grep -c 'Parse errors' <<<"$prove_out")" 0
expect_contains "tap: version line" "$(head -1 "$work/report.tap")" "TAP version 14"
expect_contains "tap: YAML block with the location" "$(cat "$work/report.tap")" \
  $'  message: "assertion `left == right` failed\\n  left: 2\\n right: 1"\n  at:\n    file: "libs/harness/tests/sample_main.cpp"'
"$sample" --format tap passes fails_as_expected is_ignored | as_tap13 >"$work/passing.tap"
prove --exec cat "$work/passing.tap" >/dev/null 2>&1
expect "prove: a passing run passes" "$?" 0

# The YAML blocks, through a YAML parser: no character YAML forbids stands raw.
python3 - "$work/report.tap" <<'PY' >"$work/yaml.out" 2>&1
import sys, yaml
blocks, block = [], None
for line in open(sys.argv[1], encoding="utf-8"):
    if line == "  ---\n":
        block = []
    elif line == "  ...\n":
        blocks.append(yaml.safe_load("".join(block)))
        block = None
    elif block is not None:
        block.append(line[2:])
# A block a case that ran, each with its time; the failures' with their messages.
assert len(blocks) == 7, blocks
assert all(b["duration_ms"] >= 0 for b in blocks), blocks
assert len([b for b in blocks if "message" in b]) == 4, blocks
hostile = [b["message"] for b in blocks if "csi" in b.get("message", "")]
assert hostile == ["\x1b[31mred\x1b[0m \x1b]0;title\x07 nul\x00 csi\x9b fffe\ufffe ffff\uffff bad\ufffd"
                   "\nsecond line"], hostile
print("yaml ok")
PY
expect "tap: every YAML block parses" "$(cat "$work/yaml.out")" "yaml ok"

# JUnit XML, through xmllint.
junit=$work/report.xml
"$sample" --junit "$junit" >/dev/null
expect "junit: failing run exits 101" "$?" 101
xmllint --noout "$junit"
expect "junit: well-formed" "$?" 0
q() { xmllint --xpath "$1" "${2:-$junit}" 2>/dev/null; }
expect "junit: tests" "$(q 'string(/testsuites/testsuite/@tests)')" 9
expect "junit: failures" "$(q 'string(/testsuites/testsuite/@failures)')" 3
expect "junit: errors" "$(q 'string(/testsuites/testsuite/@errors)')" 1
expect "junit: skipped" "$(q 'string(/testsuites/testsuite/@skipped)')" 2
expect "junit: totals on testsuites" "$(q 'string(/testsuites/@tests)')" 9
expect "junit: a time" "$(q 'boolean(/testsuites/testsuite/@time)')" true
expect "junit: one testcase a case" "$(q 'count(//testcase)')" 9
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
expect "junit: controls dropped from a name" "$(q 'count(//testcase[@name="hostile ]0;title"])')" 1
expect "junit: error for an exception" "$(q 'string(//testcase[@name="throws"]/error/@message)')" \
  'the case ended with an exception: disk <full> & "gone"'
expect "junit: skipped element" "$(q 'string(//testcase[@name="is_ignored"]/skipped/@message)')" \
  'needs <network> & "time"'
expect "junit: expected failure passes" "$(q 'count(//testcase[@name="fails_as_expected"]/*)')" 0
"$sample" --format json --junit /nonexistent/dir/report.xml passes >"$work/out" 2>"$work/err"
expect "junit: unwritable path is a harness error" "$?" 101
expect "junit: the path and the reason on standard error" "$(cat "$work/err")" \
  'error: could not write the JUnit report to "/nonexistent/dir/report.xml": No such file or directory'
expect "junit: nothing ran" "$(cat "$work/out")" ""

# JSON lines, through Python's json module.
"$sample" --format json >"$work/report.json"
python3 - "$work/report.json" <<'PY' >"$work/json.out" 2>&1
import json, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert events[0] == {"event": "run_started", "count": 9, "threads": events[0]["threads"]}, events[0]
started = [e["name"] for e in events if e["event"] == "case_started"]
finished = {e["name"]: e for e in events if e["event"] == "case_finished"}
assert len(started) == 7, started  # the ignored cases are not started
assert finished["samples::passes"]["outcome"] == "passed"
assert finished["samples::passes"]["message"] is None
assert finished["samples::fails_with_markup"]["message"] == "a <b> & \"c\" 'd'\x01 e\nsecond line"
hostile = finished["samples::hostile \x1b]0;title\x07"]
assert hostile["message"].startswith("\x1b[31mred\x1b[0m \x1b]0;title\x07 nul\x00 csi\x9b"), hostile
assert finished["samples::is_ignored"]["outcome"] == "ignored"
assert all(isinstance(e["seconds"], float) for e in finished.values())
last = events[-1]
assert last["event"] == "run_finished", last
assert (last["passed"], last["failed"], last["ignored"], last["filtered_out"]) == (3, 4, 2, 0), last
print("json ok")
PY
expect "json: parsed and counted" "$(cat "$work/json.out")" "json ok"
"$sample" --list --format json >"$work/list.json"
python3 - "$work/list.json" <<'PY' >"$work/list.out" 2>&1
import json, sys
cases = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert len(cases) == 9, cases
assert all(set(c) == {"name", "file", "line", "ignored", "kind"} for c in cases), cases
assert all(c["kind"] == "unclassified" for c in cases), cases
assert [c["name"] for c in cases if c["ignored"]] == ["samples::is_ignored", "samples::waits_for_a_signal"]
print("list ok")
PY
expect "json: --list gives an object a case" "$(cat "$work/list.out")" "list ok"

# Colour by the parser's rules, from the process environment.
has_escape() { grep -c $'\e\[' || true; }
expect "colour: FORCE_COLOR in a pipe" "$(FORCE_COLOR=1 "$sample" passes | has_escape)" 2
expect "colour: NO_COLOR wins" "$(NO_COLOR=1 FORCE_COLOR=1 "$sample" passes | has_escape)" 0
expect "colour: a pipe has none" "$(env -u FORCE_COLOR -u CLICOLOR_FORCE "$sample" passes | has_escape)" 0
expect "colour: errors on standard error" \
  "$(($(FORCE_COLOR=1 "$sample" --bogus 2>&1 >/dev/null | has_escape) > 0))" 1

# Lost standard output: an error naming the reason, and the JUnit report still written.
# A closed standard output does not hand its descriptor to a file a case opens.
for stream in closed full; do
  case $stream in
    closed) "$sample" --junit "$work/$stream.xml" gets_no_standard_descriptor 2>"$work/err" >&- ;;
    full) "$sample" --junit "$work/$stream.xml" gets_no_standard_descriptor 2>"$work/err" >/dev/full ;;
  esac
  expect "stdout $stream: a harness error" "$?" 101
  reason=$([[ $stream == closed ]] && echo "Bad file descriptor" || echo "No space left on device")
  expect "stdout $stream: the reason" "$(cat "$work/err")" "error: could not write the report: $reason"
  expect "stdout $stream: the JUnit report is written" \
    "$(q 'concat(//testsuite/@tests, " ", //testsuite/@failures)' "$work/$stream.xml")" "1 0"
done
"$sample" --help >/dev/full 2>"$work/err"
expect "help to a full disk: a harness error" "$?" 101
expect "help to a full disk: the reason" "$(cat "$work/err")" \
  "error: could not write to standard output: No space left on device"
"$sample" passes 2>&- >/dev/null
expect "a closed standard error is no failure" "$?" 0

# Threads that cannot be started: the run goes on with those it has. Each
# thread's stack takes 8 MiB of address space; 200 MiB holds a few dozen.
(
  ulimit -v 204800
  "$sample" passes --test-threads 1000 --repeat 1000 -q >"$work/out" 2>"$work/err"
)
expect "thread limit: the run passes" "$?" 0
expect_contains "thread limit: said on standard error" "$(cat "$work/err")" \
  "warning: could not start another thread ("
expect_contains "thread limit: every run counted" "$(cat "$work/out")" "1000 passed, 0 failed"

# SIGINT and SIGTERM while a case runs: complete reports of what ran, the
# run marked interrupted, and status 128 + the signal's number. The case
# says it runs through a FIFO; 60 s bound a failure, never a success. Job
# control keeps SIGINT from being ignored in background jobs.
set -m
for row in "INT 130 json" "TERM 143 tap"; do
  read -r signal status format <<<"$row"
  ready=$work/ready-$signal
  mkfifo "$ready"
  exec 3<>"$ready"
  HARNESS_SAMPLE_READY=$ready "$sample" --format "$format" --junit "$work/$signal.xml" \
    --include-ignored --test-threads 1 is_ignored passes waits_for_a_signal \
    >"$work/$signal.out" 2>"$work/$signal.err" &
  pid=$!
  line=""
  read -r -t 60 -u 3 line
  exec 3>&-
  expect "SIG$signal: the case runs" "$line" running
  kill -"$signal" "$pid"
  wait "$pid"
  expect "SIG$signal: status" "$?" "$status"
  expect "SIG$signal: JUnit marks the run" \
    "$(q 'string(//property[@name="interrupted_by"]/@value)' "$work/$signal.xml")" "SIG$signal"
  expect "SIG$signal: JUnit has what ran" \
    "$(q 'concat(//testsuite/@tests, " ", //testsuite/@errors, " ", //testcase[@name="waits_for_a_signal"]/error/@type)' "$work/$signal.xml")" \
    "3 1 interrupted"
done
set +m
python3 - "$work/INT.out" <<'PY' >"$work/int.out" 2>&1
import json, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
last = events[-1]
assert last["event"] == "run_finished" and last["signal"] == "SIGINT", last
assert (last["passed"], last["interrupted"]) == (2, 1), last
waits = [e for e in events if e.get("name") == "samples::waits_for_a_signal"]
assert waits[-1]["outcome"] == "interrupted", waits
print("interrupted ok")
PY
expect "SIGINT: every JSON line complete, the last one says so" "$(cat "$work/int.out")" \
  "interrupted ok"
expect "SIGTERM: TAP bails out" "$(tail -1 "$work/TERM.out")" "Bail out! interrupted by SIGTERM"
finish
