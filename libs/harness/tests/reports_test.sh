#!/usr/bin/env bash
# reports_test.sh SAMPLE: the reports of a sample registry, read by the tools
# that consume them, and the process around them: its streams, its limits
# and its signals.
set -u
source "$(dirname "$0")/../../../tests/shell/check.sh"
sample=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# TAP, through Perl's TAP harness as Debian ships it (3.44, which refuses a
# version 14 line).
"$sample" --format tap --test-threads 1 >"$work/report.tap"
expect "tap: failing run exits 101" "$?" 101
prove_out=$(prove --exec cat "$work/report.tap" 2>&1)
expect "prove: the run failed" "$?" 1
expect_contains "prove: counts the failures" "$prove_out" "Failed 4/10 subtests"
expect_contains "prove: counts the skipped and the passed cases" "$prove_out" \
  "less 2 skipped subtests: 4 okay"
expect "prove: no parse errors" "$(grep -c 'Parse errors' <<<"$prove_out")" 0
expect "tap: version line" "$(head -1 "$work/report.tap")" "TAP version 13"
expect_contains "tap: YAML block with the location" "$(cat "$work/report.tap")" \
  $'  message: "assertion `left == right` failed\\n  left: 2\\n right: 1"\n  at:\n    file: "libs/harness/tests/sample_main.cpp"'
"$sample" --format tap passes fails_as_expected is_ignored >"$work/passing.tap"
prove --exec cat "$work/passing.tap" >/dev/null 2>&1
expect "prove: a passing run passes" "$?" 0

# Every TAP parser at hand reads the same points: number, verdict, SKIP or
# TODO, description, and each failure's message, so that a name holding
# "#", "\" or a closing "{" is no directive, escape or subtest to any of them.
# Debian ships Perl's, tappy and tap-parser; TAP_PARSER_PATH may name
# another copy of tap-parser (a folder holding it, as NODE_PATH does).
read_with_perl() {
  perl -MTAP::Parser -e '
    my $p = TAP::Parser->new({source => $ARGV[0]});
    my $message;
    while (my $r = $p->next) {
      if ($r->is_yaml && ref $r->data eq "HASH" && defined $r->data->{message}) {
        print "  message\n";
      }
      next unless $r->is_test;
      my $d = $r->description; $d =~ s/^- //;
      printf "%s %d%s%s %s\n", ($r->is_actual_ok ? "ok" : "not ok"), $r->number,
        ($r->has_skip ? " SKIP" : ""), ($r->has_todo ? " TODO" : ""), $d;
    }
    printf "plan %d, %d failed\n", $p->tests_planned, scalar($p->failed);' "$1"
}
read_with_tappy() {
  /usr/bin/python3 - "$1" <<'PY'
import json, sys
from tap.parser import Parser
failed = 0
for line in Parser().parse_file(sys.argv[1]):
    if line.category == "test":
        d = line.description[2:] if line.description.startswith("- ") else line.description
        print("%s %d%s%s %s" % ("ok" if line.ok else "not ok", line.number,
                                " SKIP" if line.skip else "", " TODO" if line.todo else "", d))
        if line.yaml_block and "message" in line.yaml_block:
            print("  message", json.dumps(line.yaml_block["message"]))
        failed += not line.ok
    elif line.category == "plan":
        plan = line.expected_tests
print("plan %d, %d failed" % (plan, failed))
PY
}
read_with_tap_parser() {
  NODE_PATH=$1 node -e '
    const m = require("tap-parser"); const Parser = m.Parser || m;
    const ascii = s => JSON.stringify(s).replace(/[\u0080-\uffff]/g,
      c => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
    const p = new Parser();
    p.on("assert", r => {
      console.log(`${r.ok ? "ok" : "not ok"} ${r.id}${r.skip ? " SKIP" : ""}${r.todo ? " TODO" : ""} ${r.name}`);
      if (r.diag && r.diag.message !== undefined) console.log("  message", ascii(r.diag.message));
    });
    p.on("complete", f => console.log(`plan ${f.plan.end}, ${f.fail} failed`));
    process.stdin.pipe(p);' <"$2"
}
# What every reader must see: the points as written, the messages exactly.
tap_expected=$work/tap.expected
cat >"$tap_expected" <<'TAP'
not ok 1 samples::fails_a_check
  message "assertion `left == right` failed\n  left: 2\n right: 1"
ok 2 samples::fails_as_expected
not ok 3 samples::fails_with_markup
  message "a <b> & \"c\" 'd'\u0001 e\nsecond line"
ok 4 samples::gets_no_standard_descriptor
not ok 5 samples::hostile \u{1b}]0;title\u{7}
  message "\u001b[31mred\u001b[0m \u001b]0;title\u0007 nul\u0000 csi\u009b fffe\ufffe ffff\uffff bad\ufffd rlo\u202e zwsp\u200b bom\ufeff tag\udb40\udc41\nsecond line"
ok 6 SKIP samples::is_ignored
ok 7 samples::passes
ok 8 samples::reads_as_plain \u{5c}\u{23}skip \u{23} TODO \u{5c}\u{5c} \u{7b}
not ok 9 samples::throws
  message "the case ended with an exception: std::runtime_error: disk <full> & \"gone\""
ok 10 SKIP samples::waits_for_a_signal
plan 10, 4 failed
TAP
# Perl's reader is checked for the points alone: it says only that a message is there.
expect "tap: Perl's TAP::Parser reads the points" "$(read_with_perl "$work/report.tap")" \
  "$(sed 's/^  message .*/  message/' "$tap_expected")"
if /usr/bin/python3 -c 'import tap, yaml, more_itertools' 2>/dev/null; then
  expect "tap: tappy reads the points and messages" "$(read_with_tappy "$work/report.tap")" \
    "$(cat "$tap_expected")"
else
  echo "skip tap: tappy is not installed"
fi
readers=0
for path in "${TAP_PARSER_PATH:-}" /usr/share/nodejs /usr/lib/nodejs; do
  [[ -n "$path" && -d "$path/tap-parser" ]] && command -v node >/dev/null || continue
  readers=$((readers + 1))
  version=$(NODE_PATH=$path node -p 'require("tap-parser/package.json").version')
  expect "tap: tap-parser $version reads the points and messages" \
    "$(read_with_tap_parser "$path" "$work/report.tap")" "$(cat "$tap_expected")"
done
((readers > 0)) || echo "skip tap: tap-parser is not installed"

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
assert len(blocks) == 8, blocks
assert all(b["duration_ms"] >= 0 for b in blocks), blocks
assert len([b for b in blocks if "message" in b]) == 4, blocks
hostile = [b["message"] for b in blocks if "csi" in b.get("message", "")]
assert hostile == ["\x1b[31mred\x1b[0m \x1b]0;title\x07 nul\x00 csi\x9b fffe\ufffe ffff\uffff bad\ufffd"
                   " rlo\u202e zwsp\u200b bom\ufeff tag\U000e0041\nsecond line"], hostile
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
expect "junit: tests" "$(q 'string(/testsuites/testsuite/@tests)')" 10
expect "junit: failures" "$(q 'string(/testsuites/testsuite/@failures)')" 3
expect "junit: errors" "$(q 'string(/testsuites/testsuite/@errors)')" 1
expect "junit: skipped" "$(q 'string(/testsuites/testsuite/@skipped)')" 2
expect "junit: totals on testsuites" "$(q 'string(/testsuites/@tests)')" 10
expect "junit: a time" "$(q 'boolean(/testsuites/testsuite/@time)')" true
expect "junit: one testcase a case" "$(q 'count(//testcase)')" 10
# Times as junit-10.xsd's SUREFIRE_TIME has them: at most three decimals.
times=$(q '//@time' | tr ' ' '\n' | sed -n 's/^time="\(.*\)"$/\1/p')
expect "junit: a time for the run and each case" "$(wc -l <<<"$times")" 12
expect "junit: times with at most three decimals" "$(grep -cvE '^[0-9]+(\.[0-9]{1,3})?$' <<<"$times")" 0
expect "junit: classname" "$(q 'string(//testcase[@name="passes"]/@classname)')" samples
expect "junit: file" "$(q 'string(//testcase[@name="passes"]/@file)')" libs/harness/tests/sample_main.cpp
expect "junit: line" "$(q 'string(//testcase[@name="passes"]/@line)')" "$(grep -n 'HARNESS_CASE(passes)' "$(dirname "$0")/sample_main.cpp" | cut -d: -f1)"
expect "junit: testcase time" "$(q 'boolean(//testcase[@name="passes"]/@time)')" true
expect "junit: failure message" "$(q 'string(//testcase[@name="fails_a_check"]/failure/@message)')" \
  $'assertion `left == right` failed\n  left: 2\n right: 1'
expect "junit: failure text has the location" \
  "$(q 'contains(//testcase[@name="fails_a_check"]/failure, "at libs/harness/tests/sample_main.cpp:")')" true
expect "junit: markup kept, a control character shown escaped" \
  "$(q 'string(//testcase[@name="fails_with_markup"]/failure/@message)')" \
  $'a <b> & "c" \'d\'\\u{1} e\nsecond line'
expect "junit: controls in a name shown escaped" \
  "$(q 'count(//testcase[@name="hostile \u{1b}]0;title\u{7}"])')" 1
expect "junit: what XML can carry, as references" \
  "$(q 'string(//testcase[@name="hostile \u{1b}]0;title\u{7}"]/failure/@message)')" \
  $'\\u{1b}[31mred\\u{1b}[0m \\u{1b}]0;title\\u{7} nul\\0 csi\u009b fffe\\u{fffe} ffff\\u{ffff} bad\\xFF rlo\u202e zwsp\u200b bom\ufeff tag\U000e0041\nsecond line'
expect "junit: each case keeps its file and line" \
  "$(q 'count(//testcase[not(@file) or not(@line)])')" 0
expect "junit: error for an exception" "$(q 'string(//testcase[@name="throws"]/error/@message)')" \
  'the case ended with an exception: std::runtime_error: disk <full> & "gone"'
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
assert events[0] == {"event": "run_started", "count": 10, "threads": events[0]["threads"]}, events[0]
started = [e["name"] for e in events if e["event"] == "case_started"]
finished = {e["name"]: e for e in events if e["event"] == "case_finished"}
assert len(started) == 8, started  # the ignored cases are not started
assert finished["samples::passes"]["outcome"] == "passed"
assert finished["samples::passes"]["message"] is None
assert finished["samples::fails_with_markup"]["message"] == "a <b> & \"c\" 'd'\x01 e\nsecond line"
hostile = finished["samples::hostile \x1b]0;title\x07"]
assert hostile["message"] == ("\x1b[31mred\x1b[0m \x1b]0;title\x07 nul\x00 csi\x9b fffe\ufffe ffff\uffff"
                              " bad\ufffd rlo\u202e zwsp\u200b bom\ufeff tag\U000e0041\nsecond line"), hostile
assert finished["samples::is_ignored"]["outcome"] == "ignored"
assert all(isinstance(e["seconds"], float) for e in finished.values())
last = events[-1]
assert last["event"] == "run_finished", last
assert (last["passed"], last["failed"], last["ignored"], last["filtered_out"]) == (4, 4, 2, 0), last
print("json ok")
PY
expect "json: parsed and counted" "$(cat "$work/json.out")" "json ok"
"$sample" --list --format json >"$work/list.json"
python3 - "$work/list.json" <<'PY' >"$work/list.out" 2>&1
import json, sys
cases = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert len(cases) == 10, cases
assert all(set(c) == {"name", "file", "line", "ignored", "kind"} for c in cases), cases
assert all(c["kind"] == "unclassified" for c in cases), cases
assert [c["name"] for c in cases if c["ignored"]] == ["samples::is_ignored", "samples::waits_for_a_signal"]
print("list ok")
PY
expect "json: --list gives an object a case" "$(cat "$work/list.out")" "list ok"

# No report carries raw what shows text other than it is: U+202E, U+200B, the
# byte order mark, a tag character (each is escaped in the report's own way).
for report in report.tap report.json report.xml; do
  expect "$report: no character that hides or reorders text stands raw" \
    "$(grep -c $'\u202e\|\u200b\|\ufeff\|\U000e0041' "$work/$report")" 0
done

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
